#pragma once

#include "accountcalls.h"

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace Account {

// The editor "Yeni bakiye:": whole numbers from 1 to 1000. While the user types it takes any
// digits; when it loses the focus a value outside the range becomes the nearer bound (0 → 1,
// 1500 → 1000). Enter is not passed on: it asks for acceptance when the typed value is above 0.
class BalanceEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit BalanceEdit(QWidget *parent = nullptr);

    // What the editor holds, limited to the range.
    qint32 value() const;
    void setValue(qint32 value);

signals:
    void enterAccepted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// "Bakiye Değiştir": the focused balance line and its new remaining quantity.
class bakiyedegistir final : public QDialog
{
    Q_OBJECT

public:
    // showStock: "Elimizde:" shows its value (not for user type 0).
    bakiyedegistir(const BalanceLine &line, bool showStock, QWidget *owner = nullptr);

    BalanceEdit *adet() const { return m_adet; }
    QPushButton *degistir() const { return m_degistir; }
    QPushButton *vazgec() const { return m_vazgec; }
    QLabel *elimizde() const { return m_elimizde; }

private:
    BalanceEdit *m_adet;
    QLabel *m_elimizde;
    QPushButton *m_degistir;
    QPushButton *m_vazgec;
};

} // namespace Account
