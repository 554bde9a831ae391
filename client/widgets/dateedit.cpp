#include "dateedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {
bool isSeparator(const QString &text)
{
    return text == u"."_s || text == u"/"_s || text == u"-"_s || text == u","_s;
}
} // namespace

DateEdit::DateEdit(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    setLocale(turkish);
    setDisplayFormat(u"dd.MM.yyyy"_s);
    setCalendarPopup(true);
    QCalendarWidget *calendar = calendarWidget();
    calendar->setLocale(turkish);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Six weeks, the header and the navigation bar whole at any font.
    calendar->setMinimumSize(calendar->sizeHint().expandedTo(QSize(280, 220)));
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // After a full day or month the box has moved to the next part already: a separator typed
    // right there confirms that move and is not taken for a second one.
    if (isSeparator(event->text())) {
        const QLineEdit *edit = lineEdit();
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const QString text = edit->text();
        if (start > 0 && start <= text.size() && !text.at(start - 1).isDigit()) {
            event->accept();
            return;
        }
        // "1/6/2026" and "1-6-2026" move on as the dot of the display does.
        QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), u"."_s);
        QDateEdit::keyPressEvent(&dot);
        event->setAccepted(dot.isAccepted());
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Typing starts with the day, whichever way the box was entered: the day is selected, so
    // the first digit typed replaces it.
    if (event->reason() != Qt::PopupFocusReason) {
        setCurrentSection(QDateTimeEdit::DaySection);
        setSelectedSection(QDateTimeEdit::DaySection);
    }
}

std::pair<QDate, QDate> monthToDate(const QDate &today)
{
    return {QDate(today.year(), today.month(), 1), today};
}

} // namespace Widgets
