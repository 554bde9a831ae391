/*
 * Answers the platform services on Linux by reading the system directly: sysfs and the udev
 * database for the disk serial, Qt's interface list for hardware addresses, POSIX calls for the
 * host and user names, and Qt's standard paths, desktop services and process launcher for folders
 * and actions. Keyring calls pass straight through to LinuxKeyring. Beeps go to a handler set from
 * outside, held in one file-level variable shared by every instance and guarded by a mutex, so it
 * can be set and used from different threads.
 */
#include "linuxservices.h"

#include "linuxkeyring.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// Reads at most the first 4096 bytes; a file that cannot be opened gives an empty array, which
// every caller here treats as no value.
QByteArray readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// The serial as udev recorded it for block device MAJ:MIN.
QString udevSerial(const QString &udevData, const QString &devNumber)
{
    // The database file is named b plus the device number, e.g. "b8:0". ID_SERIAL_SHORT wins as
    // soon as it is seen; otherwise the last ID_SERIAL line is used, and with neither the result
    // is empty. The offsets 18 and 12 are the lengths of the two prefixes.
    const QByteArray db = readSmallFile(udevData + u"/b"_s + devNumber);
    QByteArray full;
    for (const QByteArray &line : db.split('\n')) {
        if (line.startsWith("E:ID_SERIAL_SHORT="))
            return QString::fromUtf8(line.mid(18)).trimmed();
        if (line.startsWith("E:ID_SERIAL="))
            full = line.mid(12);
    }
    return QString::fromUtf8(full).trimmed();
}

// SCSI unit serial number page: 4 bytes of header, then the serial.
QString vpdSerial(const QString &path)
{
    const QByteArray page = readSmallFile(path);
    if (page.size() <= 4)
        return {};
    // Bytes 2 and 3 hold the serial length, high byte first: 0x00 0x08 gives 8, so bytes 4 to 11
    // are taken; mid() stops at the end of the page if the length claims more than is there.
    const int length = (quint8(page[2]) << 8) | quint8(page[3]);
    return QString::fromLatin1(page.mid(4, length)).trimmed();
}

// Shared by every LinuxServices instance; the lock guards both setBeepHandler's write and beep's
// read.
QMutex g_beepLock;
std::function<void(Sound)> g_beep;

} // namespace

QString LinuxServices::diskSerialFrom(const QString &sysBlock, const QString &udevData)
{
    QDir dir(sysBlock);
    // Sorted by name, so with several disks the alphabetically first one that passes the checks
    // below decides.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                            QDir::Name);
    for (const QString &name : names) {
        const QString base = dir.filePath(name);
        // The canonical path resolves the entry into the device tree, where virtual block devices
        // sit under /devices/virtual/.
        if (QFileInfo(base).canonicalFilePath().contains(u"/devices/virtual/"_s))
            continue; // loop, ram, zram, device-mapper, md
        if (!QFileInfo::exists(base + u"/device"_s))
            continue;
        if (readSmallFile(base + u"/removable"_s).trimmed() == "1")
            continue;
        // The first physical disk decides, serial or not, as "drive 0" does elsewhere.
        const QString devNumber = QString::fromLatin1(readSmallFile(base + u"/dev"_s).trimmed());
        // Sources are tried in turn until one gives a non-empty serial: udev's record, the
        // device's serial attribute, the block entry's serial attribute, then SCSI page 0x80.
        QString serial = udevSerial(udevData, devNumber);
        if (serial.isEmpty())
            serial = QString::fromUtf8(readSmallFile(base + u"/device/serial"_s)).trimmed();
        if (serial.isEmpty())
            serial = QString::fromUtf8(readSmallFile(base + u"/serial"_s)).trimmed();
        if (serial.isEmpty())
            serial = vpdSerial(base + u"/device/vpd_pg80"_s);
        return serial;
    }
    return {};
}

QString LinuxServices::diskSerial() const
{
    return diskSerialFrom(u"/sys/block"_s, u"/run/udev/data"_s);
}

QList<QByteArray> LinuxServices::adapterAddresses() const
{
    QList<QByteArray> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // "aa:bb:cc:dd:ee:ff" becomes six bytes; an interface with no address or one of another
        // length is left out, so the result may be shorter than the interface list.
        const QByteArray hex = iface.hardwareAddress().remove(u':').toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (bytes.size() == 6)
            result.append(bytes);
    }
    return result;
}

QString LinuxServices::computerName() const
{
    char buffer[256] = {};
    // The buffer is zeroed and one byte is held back, so the text stays null-terminated even when
    // the name fills the buffer.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buffer);
}

QString LinuxServices::userName() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it gives no limit; 16384 bytes are used then.
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    passwd entry{};
    passwd *found = nullptr;
    // An empty name comes back both on an error and when the effective user has no passwd entry
    // (found stays null).
    if (getpwuid_r(geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

QList<QHostAddress> LinuxServices::hostAddresses() const
{
    return QHostInfo::fromName(QHostInfo::localHostName()).addresses();
}

QString LinuxServices::roamingAppDataFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString LinuxServices::localAppDataFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString LinuxServices::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool LinuxServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool LinuxServices::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool LinuxServices::fileExists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

void LinuxServices::beep(Sound sound)
{
    // The handler is copied under the lock and called after it is released, so a slow handler does
    // not hold the lock and a handler that calls setBeepHandler does not deadlock on the
    // non-recursive mutex.
    std::function<void(Sound)> handler;
    {
        QMutexLocker lock(&g_beepLock);
        handler = g_beep;
    }
    if (handler)
        handler(sound);
}

bool LinuxServices::keyringAvailable() const
{
    return LinuxKeyring::available();
}

std::optional<QString> LinuxServices::readPassword(const QString &user)
{
    return LinuxKeyring::read(user);
}

bool LinuxServices::writePassword(const QString &user, const QString &password)
{
    return LinuxKeyring::write(user, password);
}

bool LinuxServices::deletePassword(const QString &user)
{
    return LinuxKeyring::remove(user);
}

void LinuxServices::setBeepHandler(std::function<void(Sound)> handler)
{
    QMutexLocker lock(&g_beepLock);
    g_beep = std::move(handler);
}

} // namespace Platform
