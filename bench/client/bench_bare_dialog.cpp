// The yardstick of the program's start to its login window: a bare Qt dialog of the same kind
// (two boxes, a check box, two buttons) in a program that links Qt Widgets and nothing else.
// Timed from outside with the preloaded shownhook, as the program is.
//   LD_PRELOAD=build-release/bench/client/libb2b_bench_shownhook.so B2B_BENCH_SHOWN_CLASS=QDialog
//     build-release/bench/client/bench_bare_dialog
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(u"Giriş"_s);
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(&dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(u"Kullanıcı Adı:"_s, name);
    form->addRow(u"Şifre:"_s, password);
    form->addRow(new QCheckBox(u"Beni hatırla"_s, &dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog.setFixedSize(368, 550);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
