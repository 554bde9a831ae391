// The date box: what the user types is the date it gives.

#include "client/widgets/dateedit.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each typed form (dotted, slashed, dashed, unpadded or without separators) must come out as day,
// month, year; every case starts from 2 February 2020, which no expected date equals, so a case
// passes only if the typing changed the date.
TEST(DateEdit, TypedDatesReadAsTyped)
{
    const struct
    {
        const char *typed;
        QDate expected;
    } cases[] = {
        {"01.06.2026", QDate(2026, 6, 1)}, {"1.6.2026", QDate(2026, 6, 1)},  {"01062026", QDate(2026, 6, 1)},
        {"28/12/2025", QDate(2025, 12, 28)}, {"15-03-2024", QDate(2024, 3, 15)}, {"9.11.2027", QDate(2027, 11, 9)},
        {"1/6/2026", QDate(2026, 6, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Widgets::DateEdit edit(QDate(2020, 2, 2));
        edit.show();
        // Focus and key clicks need an exposed window; the final Tab moves focus away, which is
        // the point at which the typed text is read back through date().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus(Qt::TabFocusReason);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        QTest::keyClick(&edit, Qt::Key_Tab);
        EXPECT_EQ(edit.date(), c.expected) << edit.text().toStdString();
    }
}

TEST(DateEdit, TurkishCalendarAndMonthToDate)
{
    Widgets::DateEdit edit(QDate(2026, 6, 1));
    EXPECT_EQ(edit.text(), u"01.06.2026"_s);
    EXPECT_EQ(edit.calendarWidget()->locale().language(), QLocale::Turkish);
    EXPECT_EQ(edit.calendarWidget()->firstDayOfWeek(), Qt::Monday);
    // monthToDate spans the first of the date's month through the date itself; on the first of a
    // month both ends are the same day.
    EXPECT_EQ(Widgets::monthToDate(QDate(2026, 12, 13)), std::pair(QDate(2026, 12, 1), QDate(2026, 12, 13)));
    EXPECT_EQ(Widgets::monthToDate(QDate(2026, 12, 1)), std::pair(QDate(2026, 12, 1), QDate(2026, 12, 1)));
}

} // namespace
