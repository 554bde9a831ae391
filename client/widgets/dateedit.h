#pragma once

#include <QDateEdit>

namespace Widgets {

// A date box as a Turkish user types and picks a date: "dd.MM.yyyy", the Turkish calendar in
// its pop-up (every week of the month shown), and typing "01.06.2026" reads as typed. A full
// day or month moves on to the next part by itself; the dot typed after it then only confirms
// the move instead of skipping a part.
class DateEdit final : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateEdit(const QDate &date, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};

// The range a two-date report starts with: the first day of the month to today.
std::pair<QDate, QDate> monthToDate(const QDate &today);

} // namespace Widgets
