#include "uppercaseedit.h"

namespace Session {

QString editUpperCase(const QString &text)
{
    // Not the Turkish locale's rule (i → İ): user names and passwords are stored with the
    // plain capital I, and a Turkish "İ" would make every such name unknown.
    return text.toUpper();
}

UppercaseEdit::UppercaseEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = editUpperCase(text);
        if (upper == text)
            return;
        const int fromEnd = int(text.size()) - cursorPosition();
        setText(upper);
        setCursorPosition(qMax(0, int(upper.size()) - fromEnd));
    });
}

} // namespace Session
