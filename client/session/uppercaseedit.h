#pragma once

#include <QLineEdit>

namespace Session {

// An edit that turns all its text to upper case, typed or set, the way the desktop's own
// upper-case edits do: the Unicode capitals, so "bayi" becomes "BAYI" (i → I, ı → I), while
// ş, ğ, ü, ö and ç keep their Turkish capitals Ş, Ğ, Ü, Ö and Ç.
class UppercaseEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit UppercaseEdit(QWidget *parent = nullptr);
};

// The upper-casing the edit applies.
QString editUpperCase(const QString &text);

} // namespace Session
