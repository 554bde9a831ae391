#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QDateEdit;
class QLabel;
class QPushButton;

namespace SalesRep {

// "Tarih Seç": one or two dates for a report, both today at first, the first one focused.
// "Seç" accepts; any other way of closing cancels.
class tarihsec final : public QDialog
{
    Q_OBJECT

public:
    tarihsec(bool twoDates, QWidget *owner);

    QDateEdit *tarih1() const { return m_tarih1; }
    QDateEdit *tarih2() const { return m_tarih2; }
    QLabel *label2() const { return m_label2; }
    QPushButton *sec() const { return m_sec; }

    // Shows the window modally: the dates chosen (the second equals the first in the
    // one-date form), or nothing when it was not accepted.
    static std::optional<std::pair<QDate, QDate>> ask(QWidget *owner, bool twoDates);

private:
    QDateEdit *m_tarih1;
    QDateEdit *m_tarih2;
    QLabel *m_label2;
    QPushButton *m_sec;
};

} // namespace SalesRep
