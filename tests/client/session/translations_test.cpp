#include "client/session/guistart.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The standard dialogs speak Turkish once Qt's own translations are in: the buttons the
// platform names and the file dialog the "Excel Kaydet" buttons open.
TEST(QtTranslations, StandardDialogsReadTurkish)
{
    ASSERT_TRUE(Session::installQtTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_TRUE(Session::installQtTranslations()) << "a second call keeps the one translator";

    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"İptal"_s);
    EXPECT_NE(box.button(QDialogButtonBox::Save)->text().remove(u'&'), u"Save"_s);

    QFileDialog dialog(nullptr, u"Excel Kaydet"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"İptal"_s);
}

} // namespace
