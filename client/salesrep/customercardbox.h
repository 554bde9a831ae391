#pragma once

#include "customerchoice.h"

#include <QGroupBox>

class QLabel;

namespace SalesRep {

// "Cari Bilgileri": the card of the focused customer, caption beside value.
class CustomerCardBox final : public QGroupBox
{
    Q_OBJECT

public:
    explicit CustomerCardBox(QWidget *parent = nullptr);

    void show(const CustomerCard &card);
    // The value shown beside a caption ("Bakiye:", ...), for tests.
    QString valueOf(const QString &caption) const;

private:
    QList<std::pair<QString, QLabel *>> m_values;
};

} // namespace SalesRep
