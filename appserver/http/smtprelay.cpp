#include "smtprelay.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

struct Upload
{
    const QByteArray *data;
    qsizetype offset = 0;
};

size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t room = size * count;
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

// Keeps the relay's last reply line: it says why a mail was refused.
int watchReplies(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    QByteArray line(data, qsizetype(size));
    line = line.trimmed();
    if (!line.isEmpty())
        *static_cast<QByteArray *>(userData) = line;
    return 0;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QString displayUrl(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemovePassword);
}

RelayOutcome sendThroughRelay(const SmtpSettings &settings, const QByteArray &message)
{
    initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl)
        return {RelayOutcome::Kind::Transient, u"libcurl başlatılamadı"_s};

    const QString from = settings.mailFrom.isEmpty() ? settings.mailTo : settings.mailFrom;
    const QByteArray url = settings.url.toUtf8();
    const QByteArray sender = '<' + from.toLatin1() + '>';
    const QByteArray recipient = '<' + settings.mailTo.toLatin1() + '>';
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    curl_slist *recipients = curl_slist_append(nullptr, recipient.constData());
    Upload upload{&message};
    QByteArray lastReply;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS whenever the relay offers it; smtps:// is TLS from the start.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &lastReply);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // only feeds watchReplies
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::min<qint64>(settings.timeout.count(), 30)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings.timeout.count()));

    const CURLcode code = curl_easy_perform(curl);
    long replyCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &replyCode);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);

    const QString reply = QString::fromUtf8(lastReply);
    if (code == CURLE_OK)
        return {RelayOutcome::Kind::Accepted, reply};
    const QString why = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    const QString answer = replyCode >= 400 && !reply.isEmpty() ? reply : why;
    // A 5xx reply is final for this mail; everything else (no connection, time-out, 4xx,
    // a TLS failure that a fixed certificate may cure) is tried again later.
    if (replyCode >= 500 && replyCode < 600)
        return {RelayOutcome::Kind::Permanent, answer};
    return {RelayOutcome::Kind::Transient, answer};
}

} // namespace Http
