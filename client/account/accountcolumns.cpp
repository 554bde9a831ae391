#include "accountcolumns.h"

#include "client/resources/resources.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Account {

using Widgets::CellKind;
using Widgets::ColumnSpec;
using Widgets::Summary;

namespace {

enum Show { Shown, Offered, Fixed };

ColumnSpec col(const QString &name, const QString &caption, int weight = 1, Show show = Shown)
{
    ColumnSpec c;
    c.name = name;
    c.caption = caption;
    c.weight = weight;
    c.visible = show == Shown;
    c.fixed = show == Fixed;
    return c;
}

ColumnSpec summed(ColumnSpec c, Summary summary)
{
    c.summary = summary;
    return c;
}

ColumnSpec aligned(ColumnSpec c, Qt::Alignment alignment)
{
    c.alignment = alignment;
    return c;
}

ColumnSpec durumColumn()
{
    using Resources::StockStatus;
    Resources::initialise();
    ColumnSpec c = col(u"DURUM"_s, u"Durum"_s);
    c.kind = CellKind::IconMap;
    const auto entry = [](StockStatus s, const QString &name) {
        return Widgets::IconEntry{qint64(s), name, Resources::stockStatusIcon(s)};
    };
    c.icons = {entry(StockStatus::Yok, u"Yok"_s),
               entry(StockStatus::Mevcut, u"Var"_s),
               entry(StockStatus::Telefon, u"Telefon Açınız"_s),
               entry(StockStatus::Yolda, u"Yolda"_s),
               entry(StockStatus::OzelSiparis, u"Özel Sipariş"_s),
               entry(StockStatus::Tedarik, u"Tedarik Sürecinde"_s)};
    return c;
}

// The shown head of every order-line grid, up to "Birim Fiyat".
void lineHead(std::vector<ColumnSpec> &c)
{
    ColumnSpec tarih = summed(col(u"VERILISTARIHI"_s, u"Sipariş Tarihi"_s), Summary::Count);
    tarih.kind = CellKind::Date;
    c.push_back(tarih);
    c.push_back(col(u"BARKOD"_s, u"Barkod"_s, 2));
    c.push_back(col(u"FINISHKOD"_s, u"FinishKod"_s, 2));
    c.push_back(col(u"OEMNO"_s, u"OEMNo"_s, 2));
    c.push_back(col(u"STOKADI"_s, u"Stok Açıklama"_s, 3));
    c.push_back(summed(col(u"MIKTAR"_s, u"Miktar"_s), Summary::Sum));
    c.push_back(col(u"BIRIMFIYAT"_s, u"Birim Fiyat"_s));
}

// The shown tail of every order-line grid, from "Net Fiyat" to "Kalan Bakiye".
void lineTail(std::vector<ColumnSpec> &c)
{
    c.push_back(col(u"NETBIRIMFIYAT"_s, u"Net Fiyat"_s));
    c.push_back(col(u"KDV"_s, u"KDV"_s));
    c.push_back(col(u"VERGITUTARI"_s, u"Vergi Tutarı"_s));
    c.push_back(col(u"NETTUTAR"_s, u"Net Tutar"_s));
    c.push_back(col(u"VEREN"_s, u"Veren"_s));
    c.push_back(col(u"TESLIMEDILEN"_s, u"Teslim Edilen"_s));
    c.push_back(summed(col(u"KALAN"_s, u"Kalan Bakiye"_s), Summary::Sum));
}

// Hidden columns of the order-line grids that the user may switch on.
void lineOffered(std::vector<ColumnSpec> &c, bool withRates)
{
    c.push_back(col(u"TARIH"_s, u"Tarih"_s, 1, Offered));
    if (withRates) {
        c.push_back(col(u"INDIRIMORANI1"_s, u"İn.Oranı%"_s, 1, Offered));
        for (const QString &name : {u"INDIRIMORANI2"_s, u"INDIRIMORANI3"_s, u"INDIRIMORANI4"_s})
            c.push_back(col(name, {}, 1, Offered));
    }
    c.push_back(col(u"KUR"_s, u"Kur"_s, 1, Offered));
    c.push_back(col(u"SAAT"_s, u"Saat"_s, 1, Offered));
    c.push_back(col(u"ACIKLAMA"_s, u"Açıklama"_s, 1, Offered));
    for (const QString &name : {u"OEM1"_s, u"OEM2"_s, u"OEM3"_s, u"OEM4"_s, u"DIGERADI"_s, u"DPKOD"_s})
        c.push_back(col(name, {}, 1, Offered));
    c.push_back(col(u"MARKA"_s, u"Marka"_s, 1, Offered));
    c.push_back(col(u"MODEL"_s, u"Model"_s, 1, Offered));
    c.push_back(col(u"ANAGRUP"_s, u"Ana Grup"_s, 1, Offered));
    c.push_back(col(u"OZELKOD"_s, u"Özel Kod"_s, 1, Offered));
    c.push_back(col(u"PKOD"_s, {}, 1, Offered));
}

void fixedHidden(std::vector<ColumnSpec> &c, std::initializer_list<QString> names)
{
    for (const QString &name : names)
        c.push_back(col(name, {}, 1, Fixed));
}

ColumnSpec indirimYazi()
{
    return aligned(col(u"INDIRIMYAZI"_s, u"İn.Oranı%"_s, 2), Qt::AlignCenter);
}

} // namespace

std::vector<ColumnSpec> oncekiColumns()
{
    std::vector<ColumnSpec> c;
    c.push_back(col(u"CARINO"_s, {}, 1, Fixed));
    c.push_back(col(u"IDNO"_s, u"Sipariş No"_s));
    ColumnSpec tarih = col(u"TARIH"_s, u"Tarih"_s);
    tarih.kind = CellKind::Date;
    c.push_back(tarih);
    c.push_back(col(u"KUR"_s, u"Kur"_s, 1, Fixed));
    c.push_back(col(u"KURTL"_s, u"Kur TL"_s, 1, Fixed));
    c.push_back(col(u"VERENIDNO"_s, {}, 1, Fixed));
    c.push_back(col(u"KARGO"_s, u"Kargo Türü"_s));
    c.push_back(col(u"TESLIM"_s, u"Teslim"_s));
    c.push_back(col(u"VEREN"_s, u"Veren"_s));
    c.push_back(col(u"CARIKOD"_s, u"Cari Kod"_s, 1, Offered));
    c.push_back(col(u"CARIADI"_s, u"Cari Adı"_s, 1, Offered));
    c.push_back(col(u"VERGI"_s, u"Vergi Tutarı"_s));
    c.push_back(col(u"NETTUTAR"_s, u"Net Tutar"_s));
    c.push_back(col(u"TUTAR"_s, u"Tutar"_s));
    c.push_back(col(u"DURUM"_s, u"Durum"_s));
    c.push_back(col(u"KARGOADI"_s, u"Kargo Adı"_s));
    c.push_back(col(u"VERENINNOTU"_s, u"Verenin Notu"_s));
    c.push_back(col(u"ALANNOTU"_s, u"Alanın Notu"_s));
    return c;
}

int oncekiWidth(const QString &column)
{
    static const QHash<QString, int> widths{
        {u"IDNO"_s, 74},     {u"TARIH"_s, 84},     {u"KARGO"_s, 177},       {u"TESLIM"_s, 191},   {u"VEREN"_s, 220},
        {u"CARIKOD"_s, 204}, {u"CARIADI"_s, 404},  {u"VERGI"_s, 109},       {u"NETTUTAR"_s, 104}, {u"TUTAR"_s, 106},
        {u"DURUM"_s, 704},   {u"KARGOADI"_s, 354}, {u"VERENINNOTU"_s, 200}, {u"ALANNOTU"_s, 200},
    };
    return widths.value(column, 0);
}

std::vector<ColumnSpec> orderLineColumns()
{
    std::vector<ColumnSpec> c;
    lineHead(c);
    c.push_back(col(u"TUTAR"_s, u"Tutar"_s));
    c.push_back(indirimYazi());
    lineTail(c);
    c.push_back(col(u"SIPARISNO"_s, u"Sipariş No"_s, 0, Offered));
    lineOffered(c, true);
    fixedHidden(c, {u"SIRANO"_s, u"CARINO"_s, u"AKTAR"_s, u"STOKNO"_s});
    c.push_back(col(u"INDIRIMTUTAR"_s, u"İndirim Tutar"_s, 1, Fixed));
    fixedHidden(c, {u"KURTL"_s, u"VERENIDNO"_s, u"TESLIMID"_s, u"KARGOID"_s, u"IDNO"_s, u"VERENSIRANO"_s, u"CARIKOD"_s,
                    u"CARIADI"_s, u"STOK_STOKNO"_s, u"URETICIKODU"_s, u"TESLIM"_s, u"KARGO"_s});
    return c;
}

std::vector<ColumnSpec> ekstreColumns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    std::vector<ColumnSpec> c;
    c.push_back(col(u"CARINO"_s, {}, 1, Fixed));
    ColumnSpec tarih = aligned(col(u"TARIH"_s, u"Tarih"_s), left);
    tarih.kind = CellKind::Date;
    c.push_back(tarih);
    c.push_back(aligned(col(u"TURADI"_s, u"Tür Adı"_s), left));
    c.push_back(aligned(col(u"EVRAK"_s, u"Evrak No"_s), left));
    c.push_back(summed(aligned(col(u"BORC"_s, u"Borç"_s), right), Summary::Sum));
    c.push_back(summed(aligned(col(u"ALACAK"_s, u"Alacak"_s), right), Summary::Sum));
    c.push_back(aligned(col(u"KUR"_s, u"Kur"_s), left));
    c.push_back(aligned(col(u"BAKIYE"_s, u"Bakiye"_s), right));
    c.push_back(aligned(col(u"D"_s, {}), Qt::AlignCenter));
    c.push_back(col(u"IDNO"_s, {}, 1, Fixed));
    c.push_back(aligned(col(u"ACIKLAMA"_s, u"Açıklama"_s), left));
    // The running balance follows the server's order: no column re-sorts the statement.
    for (ColumnSpec &column : c)
        column.sortable = false;
    return c;
}

int ekstreWidth(const QString &column)
{
    static const QHash<QString, int> widths{
        {u"TARIH"_s, 84}, {u"TURADI"_s, 244}, {u"EVRAK"_s, 180}, {u"BORC"_s, 130},     {u"ALACAK"_s, 130},
        {u"KUR"_s, 57},   {u"BAKIYE"_s, 130}, {u"D"_s, 51},      {u"ACIKLAMA"_s, 404},
    };
    return widths.value(column, 0);
}

std::vector<ColumnSpec> faturaColumns()
{
    std::vector<ColumnSpec> c;
    c.push_back(summed(col(u"OEMNO"_s, u"Oem No"_s), Summary::Count));
    c.push_back(col(u"STOKADI"_s, u"Açıklama"_s, 2));
    c.push_back(col(u"FINISHKOD"_s, u"Finish Kod"_s));
    c.push_back(col(u"MARKA"_s, u"Marka"_s));
    c.push_back(col(u"MODEL"_s, u"Model"_s));
    c.push_back(col(u"ANAGRUP"_s, u"Ana Grup"_s));
    c.push_back(col(u"BIRIM"_s, u"Birim"_s));
    c.push_back(summed(col(u"STOKHAR_MIKTAR"_s, u"Miktar"_s), Summary::Sum));
    c.push_back(col(u"STOKHAR_TLBIRIMFIYATI"_s, u"Birim Fiyat"_s));
    c.push_back(col(u"STOKHAR_TLTUTAR"_s, u"Tutar"_s));
    c.push_back(col(u"STOKHAR_INDIRIM1"_s, u"%İnd1 "_s));
    c.push_back(col(u"STOKHAR_INDIRIM2"_s, u"%İnd2"_s));
    c.push_back(col(u"KDV"_s, u"Kdv"_s));
    c.push_back(col(u"STOKHAR_TOPLAMINDIRIM"_s, u"İndirim Tutarı"_s));
    c.push_back(col(u"STOKHAR_TOPLAMMASRAF"_s, u"Masraf Toplamı"_s));
    c.push_back(col(u"STOKHAR_NETTLBIRIMFIYATI"_s, u"Net Birim Fiyat"_s));
    c.push_back(col(u"STOKHAR_NETTLTUTAR"_s, u"Net Tutar"_s));
    const std::pair<QString, QString> offered[] = {
        {u"OZELKOD"_s, u"Özel Kod"_s},
        {u"BARKOD"_s, u"Barkod"_s},
        {u"STOKHAR_HAREKETTARIHI"_s, u"Tarih"_s},
        {u"STOKHAR_HAREKETTIPI2"_s, u"Türü"_s},
        {u"EVRAKNO"_s, u"Evrak No"_s},
        {u"STOKHAR_TLVERGI"_s, u"Vergi"_s},
        {u"IRSALIYEEVRAKNO"_s, u"İrsaliye No"_s},
        {u"STOKHAR_IRSTARIHI"_s, u"İrsaliye Tarihi"_s},
        {u"SATIRACIKLMASI"_s, u"Açıklama"_s},
        {u"STOKHAR_SAAT"_s, u"Saat"_s},
        {u"STOKHAR_VADE"_s, u"Vade(Gün)"_s},
        {u"SIPARISEVRAKNO"_s, u"Sipariş EvrakNo"_s},
        {u"SIPARISTARIHI"_s, u"Sipariş Tarihi"_s},
        {u"IRSALIYETIP2"_s, u"İrsaliye Tipi"_s},
    };
    for (const auto &[name, caption] : offered)
        c.push_back(col(name, caption, 1, Offered));
    for (int i = 3; i <= 8; ++i)
        c.push_back(col(u"STOKHAR_INDIRIM%1"_s.arg(i), u"%İnd%1"_s.arg(i), 1, Fixed));
    fixedHidden(c, {u"STOKHAR_DOVIZBIRIMFIYATI"_s, u"STOKHAR_DOVIZVERGI"_s, u"STOKHAR_DOVIZTUTAR"_s, u"STOKHAR_PARTI"_s,
                    u"STOKHAR_BEDEN"_s, u"STOKHAR_RENK"_s, u"STOKHAR_MASRAF1"_s, u"STOKHAR_MASRAF2"_s,
                    u"STOKHAR_DOVIZTOPLAMINDIRIM"_s, u"STOKHAR_DOVIZTOPLAMMASRAF"_s, u"STOKHAR_NETDOVIZBIRIMFIYATI"_s,
                    u"STOKHAR_NETDOVIZTUTAR"_s, u"STOKHAR_KURTL"_s, u"SIPARISTIPI"_s, u"IRSALIYETIPINO"_s,
                    u"STOKCARIKOD"_s, u"SUBE_NO"_s, u"STOKHAR_CARINO"_s, u"KUR_KURSIMGE"_s});
    c.push_back(col(u"SATICIADI"_s, u"Satıcısı"_s, 1, Fixed));
    fixedHidden(c, {u"URETICIKODU"_s, u"DPKOD"_s, u"ENADI"_s, u"PKOD"_s, u"BELGENO"_s, u"IDNO"_s});
    return c;
}

std::vector<ColumnSpec> tahsilatColumns()
{
    std::vector<ColumnSpec> c;
    for (const QString &name : {u"Tarih"_s, u"Türü"_s, u"Cins"_s, u"Vade"_s, u"Tutar"_s, u"Açıklama"_s})
        c.push_back(col(name, {}));
    for (const QString &name : {u"EvrakNo"_s, u"Ref"_s, u"Saat"_s})
        c.push_back(col(name, {}, 1, Offered));
    fixedHidden(c, {u"Kur"_s, u"KurTL"_s, u"Döviz Tutar"_s});
    return c;
}

std::vector<ColumnSpec> balanceColumns()
{
    std::vector<ColumnSpec> c;
    lineHead(c);
    c.push_back(col(u"ILKFIYAT"_s, u"İlk Fiyat"_s, 1, Fixed));
    c.push_back(col(u"TUTAR"_s, u"Tutar"_s));
    c.push_back(indirimYazi());
    lineTail(c);
    c.push_back(col(u"ELDEKI"_s, u"Eldeki"_s, 1, Fixed));
    c.push_back(durumColumn());
    c.push_back(col(u"ALINANSIPARIS"_s, u"Alınan Sipariş"_s, 1, Fixed));
    c.push_back(col(u"VERILENSIPARIS"_s, u"Verilen Sipariş"_s, 1, Fixed));
    lineOffered(c, true);
    fixedHidden(c, {u"SIRANO"_s, u"SIPARISNO"_s, u"AKTAR"_s, u"STOKNO"_s, u"INDIRIMTUTAR"_s, u"KURTL"_s, u"VERENIDNO"_s,
                    u"TESLIMID"_s, u"KARGOID"_s, u"IDNO"_s, u"VERENSIRANO"_s, u"CARIKOD"_s, u"CARIADI"_s,
                    u"STOK_STOKNO"_s, u"URETICIKODU"_s, u"TESLIM"_s, u"KARGO"_s, u"STOKHAR_NO"_s});
    return c;
}

std::vector<ColumnSpec> tumSiparislerColumns()
{
    std::vector<ColumnSpec> c;
    lineHead(c);
    c.push_back(col(u"TUTAR"_s, u"Tutar"_s));
    c.push_back(col(u"INDIRIMORANI1"_s, u"İn.Oranı%"_s));
    lineTail(c);
    c.push_back(durumColumn());
    c.push_back(col(u"ELDEKI"_s, u"Eldeki"_s, 1, Fixed));
    lineOffered(c, false);
    fixedHidden(c, {u"SIRANO"_s,        u"SIPARISNO"_s,     u"AKTAR"_s,         u"STOKNO"_s,      u"ILKFIYAT"_s,
                    u"INDIRIMORANI2"_s, u"INDIRIMORANI3"_s, u"INDIRIMTUTAR"_s,  u"KURTL"_s,       u"VERENIDNO"_s,
                    u"TESLIMID"_s,      u"KARGOID"_s,       u"IDNO"_s,          u"VERENSIRANO"_s, u"CARIKOD"_s,
                    u"CARIADI"_s,       u"STOK_STOKNO"_s,   u"URETICIKODU"_s,   u"TESLIM"_s,      u"KARGO"_s,
                    u"STOKHAR_NO"_s,    u"ALINANSIPARIS"_s, u"VERILENSIPARIS"_s});
    return c;
}

std::vector<ColumnSpec> raporSiparisColumns()
{
    // Read by the representative: Turkish captions, never the table's column names. The order
    // number comes first, as every order list shows it.
    std::vector<ColumnSpec> c;
    c.push_back(col(u"SATICIADI"_s, u"Satıcı"_s, 1, Fixed));
    c.push_back(col(u"IDNO"_s, u"Sipariş No"_s));
    ColumnSpec tarih = summed(col(u"TARIH"_s, u"Tarih"_s), Summary::Count);
    tarih.kind = CellKind::Date;
    c.push_back(tarih);
    c.push_back(col(u"VERGI"_s, u"Vergi"_s));
    c.push_back(col(u"NETTUTAR"_s, u"Net Tutar"_s));
    c.push_back(summed(col(u"TUTAR"_s, u"Tutar"_s), Summary::Sum));
    const std::pair<QString, QString> shown[] = {
        {u"KARGO"_s, u"Kargo"_s},       {u"TESLIM"_s, u"Teslim"_s}, {u"VEREN"_s, u"Veren"_s},
        {u"CARIKOD"_s, u"Cari Kodu"_s}, {u"CARIADI"_s, u"Cari Adı"_s}, {u"DURUM"_s, u"Durum"_s},
        {u"KARGOADI"_s, u"Kargo Adı"_s},
    };
    for (const auto &[name, caption] : shown)
        c.push_back(col(name, caption));
    const std::pair<QString, QString> offered[] = {
        {u"CARINO"_s, u"Cari No"_s}, {u"KUR"_s, u"Kur"_s}, {u"KURTL"_s, u"Kur (TL)"_s}, {u"VERENIDNO"_s, u"Veren No"_s}};
    for (const auto &[name, caption] : offered)
        c.push_back(col(name, caption, 1, Offered));
    return c;
}

std::vector<ColumnSpec> raporStokColumns()
{
    std::vector<ColumnSpec> c;
    const std::pair<QString, QString> texts[] = {
        {u"BARKOD"_s, u"Barkod"_s}, {u"KOD"_s, u"Kod"_s}, {u"ADI"_s, u"Açıklama"_s}, {u"DEPARTMAN"_s, u"Departman"_s}};
    for (const auto &[name, caption] : texts)
        c.push_back(col(name, caption, name == u"ADI"_s ? 3 : 1));
    const std::pair<QString, QString> amounts[] = {
        {u"MIKTAR"_s, u"Miktar"_s}, {u"NETTUTAR"_s, u"Net Tutar"_s}, {u"TLVERGI"_s, u"Vergi"_s}, {u"TUTAR"_s, u"Tutar"_s}};
    for (const auto &[name, caption] : amounts)
        c.push_back(summed(col(name, caption), Summary::Sum));
    return c;
}

} // namespace Account
