/*
 * Holds an amount as a double and shows it as moneyText plus a suffix while the box is not being
 * edited, and as a plain number with a decimal comma while it has focus. Typing updates the value
 * live through parse. Leaving the box parses once more, caps the value at the maximum and shows
 * the formatted text again.
 */
#include "moneyedit.h"

#include "cellformat.h"

#include <QRegularExpressionValidator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {

const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

} // namespace

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only an optional leading minus and up to 24 digits, points and commas pass; how many commas
    // there are is left to parse.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9.,]{0,24}"_s), this));
    showFormatted();
    // textEdited fires for typing, not for setText; text that parse rejects keeps the last value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const auto typed = parse(text))
            m_value = *typed;
    });
}

double MoneyEdit::value() const
{
    return m_value;
}

void MoneyEdit::setValue(double value)
{
    m_value = std::isfinite(value) ? value : 0.0;
    if (hasFocus() && !isReadOnly())
        setText(plainText());
    else
        showFormatted();
}

void MoneyEdit::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    if (!(hasFocus() && !isReadOnly()))
        showFormatted();
}

void MoneyEdit::setMaximum(double maximum)
{
    m_maximum = maximum;
}

std::optional<double> MoneyEdit::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(u"TL"_s))
        t = t.chopped(2).trimmed();
    if (t.isEmpty() || t == u"-"_s)
        return 0.0;
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    } else if (t.count(u'.') > 1 || (t.count(u'.') == 1 && t.size() - t.indexOf(u'.') - 1 == 3)) {
        t.remove(u'.'); // thousands separators: "1.234", "1.234.567"
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    if (!isReadOnly())
        setText(plainText());
    QLineEdit::focusInEvent(event);
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    // Text that is no number keeps the last value, and showFormatted then replaces it.
    if (const auto typed = parse(text()))
        m_value = *typed;
    if (m_maximum > 0 && m_value > m_maximum)
        m_value = m_maximum;
    showFormatted();
    QLineEdit::focusOutEvent(event);
}

void MoneyEdit::showFormatted()
{
    setText(moneyText(m_value) + m_suffix);
}

QString MoneyEdit::plainText() const
{
    QLocale plain = turkish();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to the digits the value carries, without trailing zeros: 120 → "120", 83.333 → "83,333".
    QString text = plain.toString(m_value, 'f', 6);
    if (text.contains(plain.decimalPoint())) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(plain.decimalPoint()))
            text.chop(plain.decimalPoint().size());
    }
    // A tiny negative such as -0.0000001 prints as "-0,000000" and trims to "-0", which is shown
    // as "0".
    return text == u"-0"_s ? u"0"_s : text;
}

} // namespace Widgets
