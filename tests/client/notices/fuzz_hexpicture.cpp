// Fuzzes the hexadecimal picture decoding and the picture reading of announcements,
// advertisements and banners: odd lengths, characters that are not hexadecimal, bytes that
// are no picture, real pictures with damaged bytes, headers that claim 10,000 × 10,000.
//
//     fuzz_hexpicture [ITERATIONS] [SEED]
//
// A picture read bigger than the bound, or a decoding of the wrong length, ends the run with
// exit code 1; a crash or a hang ends it anyway. The peak memory is printed at the end.

#include "client/notices/hexpicture.h"
#include "testpictures.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Small real pictures of every format the notices get, and the same with a header that
// claims a huge size.
QList<QByteArray> seeds()
{
    using namespace NoticesTest;
    QImage image(37, 23, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray png = encoded(image, "PNG");
    const QByteArray bmp = encoded(image, "BMP");
    return {
        png, encoded(image, "JPG"), bmp, kGif1x1, claimingHugeBmp(bmp), claimingHugePng(png), claimingHugeGif(kGif1x1)};
}

QByteArray damaged(QByteArray bytes, std::mt19937_64 &random)
{
    std::uniform_int_distribution<int> flips(0, 6);
    for (int i = 0, n = flips(random); i < n && !bytes.isEmpty(); ++i) {
        std::uniform_int_distribution<qsizetype> at(0, bytes.size() - 1);
        switch (random() % 4) {
        case 0: bytes[at(random)] = char(random()); break;
        case 1: bytes.truncate(at(random)); break;
        case 2: bytes.insert(at(random), QByteArray(int(random() % 16), char(random()))); break;
        default: bytes[at(random)] ^= char(1 << (random() % 8)); break;
        }
    }
    return bytes;
}

QString hexText(const QByteArray &bytes, std::mt19937_64 &random)
{
    QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    switch (random() % 8) {
    case 0: hex.chop(1); break;                                              // odd length
    case 1: hex.insert(qsizetype(random() % (hex.size() + 1)), u'G'); break; // not a digit
    case 2: hex = hex.toLower(); break;
    case 3: hex.insert(qsizetype(random() % (hex.size() + 1)), QChar(char16_t(random() % 0x10000))); break;
    default: break;
    }
    return hex;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Damaged input makes the decoders and the font database talk; only a failure matters here.
    QLoggingCategory::setFilterRules(u"*.warning=false"_s);
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    const long long iterations = argc > 1 ? std::atoll(argv[1]) : 20000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 random(seed);
    const QList<QByteArray> pictures = seeds();

    for (long long i = 0; i < iterations; ++i) {
        QByteArray bytes;
        if (random() % 5 == 0) {
            bytes.resize(qsizetype(random() % 64));
            for (char &b : bytes)
                b = char(random());
        } else {
            bytes = damaged(pictures[qsizetype(random() % pictures.size())], random);
        }
        const QString hex = hexText(bytes, random);
        const QByteArray decoded = Notices::decodeHexPicture(hex);
        if (!decoded.isEmpty() && decoded.size() != (hex.size() + 1) / 2) {
            std::fprintf(stderr, "input %lld: %lld bytes from %lld digits\n", i, qlonglong(decoded.size()),
                         qlonglong(hex.size()));
            return 1;
        }
        for (const QByteArray &candidate : {decoded, bytes}) {
            const QImage image = Notices::readPicture(candidate);
            if (image.width() > Notices::kMaxPictureSize.width() ||
                image.height() > Notices::kMaxPictureSize.height()) {
                std::fprintf(stderr, "input %lld (seed %llu): picture of %d x %d\n", i, seed, image.width(),
                             image.height());
                return 1;
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld inputs, seed %llu, peak memory %ld MB\n", iterations, seed, usage.ru_maxrss / 1024);
    return 0;
}
