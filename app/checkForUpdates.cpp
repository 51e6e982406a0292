/*
 * Fetches a small JSON file from the update server, compares the version in it with the running
 * one and tells the user when a newer one exists. checkForUpdates() only sends the request and
 * returns; the reply's finished signal later runs handleAnswer(), which leaves the comparison to
 * isNewerVersion(). Failed transfers and unusable answers end without an alert. A flag shared by
 * the two signal handlers carries the news that the answer grew too long.
 */
#include "checkForUpdates.h"

#include "app/Shell.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

#ifndef KESTROVA_UPDATE_URL
#define KESTROVA_UPDATE_URL "https://www.kestrova.example"
#endif

namespace {

// The real answer is a few hundred bytes; a server sending more is not answered.
constexpr qint64 MAX_ANSWER_BYTES = 64 * 1024;

void handleAnswer(QNetworkReply* reply, bool tooLong, plat::Alerts& alerts, plat::UrlOpener& urls)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested first because an aborted reply can still carry status 200, and its cut-off body would
    // otherwise go on to be parsed.
    if (tooLong) {
        plat::log(QStringLiteral("Update answer too long, ignored"));
        return;
    }
    // Qt reports an HTTP error status as a reply error too; only a failed transfer is a network error.
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        plat::log(QStringLiteral("Network error: ") + reply->errorString());
        return;
    }
    if (status.toInt() != 200)
        return;

    const QJsonDocument doc = QJsonDocument::fromJson(reply->read(MAX_ANSWER_BYTES));
    const QJsonObject entry = doc.object().value(QLatin1String("Kestrova")).toObject();
    if (!entry.contains(QLatin1String("version")))
        return;
    const std::optional<bool> newer = isNewerVersion(entry.value(QLatin1String("version")));
    if (!newer)
        return;
    if (!*newer) {
        plat::log(QStringLiteral("We are on the latest version already."));
        return;
    }

    plat::log(QStringLiteral("A new version is available!"));
    const QJsonValue linkValue = entry.value(QLatin1String("link"));
    const QString link = linkValue.toString();
    // The link comes off the network: only a web page address is offered for opening.
    if (linkValue.isString() && plat::isWebUrl(link)) {
        alerts.show(QStringLiteral("Update Available?"),
                    QStringLiteral("A new version of Kestrova is available. Do you want to download it now?"),
                    {QStringLiteral("NO"), QStringLiteral("YES")}, [&urls, link](int button) {
                        if (button == 1)
                            urls.openUrl(link);
                    });
        return;
    }
    if (!linkValue.isUndefined())
        plat::log(QStringLiteral("Update link is not a web address, not offered"));
    alerts.show(QStringLiteral("Update Available?"), QStringLiteral("A new version of Kestrova is available."),
                {QStringLiteral("OK")});
}

} // namespace

QString defaultUpdateServer() { return QStringLiteral(KESTROVA_UPDATE_URL); }

std::optional<bool> isNewerVersion(const QJsonValue& version)
{
    // A value that isn't an array becomes an empty one, and at() past the end gives undefined, so
    // both end in nullopt. Against a running 3.0.0, [3, 1] is newer at the second part and [2] is
    // older at the first, but [3, 0] gives nullopt because the third part is needed.
    const QJsonArray parts = version.toArray();
    const int running[] = {VERSION_MAJOR, VERSION_MINOR, VERSION_REVISION};
    // Major, then minor, then revision, only as far as needed.
    for (int i = 0; i < 3; ++i) {
        const QJsonValue part = parts.at(i);
        if (!part.isDouble())
            return std::nullopt;
        if (part.toDouble() > running[i])
            return true;
        if (part.toDouble() < running[i])
            return false;
    }
    return false;
}

QNetworkReply* checkForUpdates(const QString& platform, plat::Alerts& alerts, plat::UrlOpener& urls,
                               const QString& serverBase)
{
    if (platform != QLatin1String("Win"))
        return nullptr;

    QUrl url(serverBase.isEmpty() ? defaultUpdateServer() : serverBase);
    if (!plat::isWebUrl(url.toString())) {
        plat::log(QStringLiteral("Update server address is not a web address: ") + url.toString());
        return nullptr;
    }
    // Replaces whatever path, query and fragment the base address had, so only its scheme, host
    // and port (and any user info) carry over.
    url.setPath(QStringLiteral("/downloads/versions.json"));
    url.setQuery(QString());
    url.setFragment(QString());

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Cache-Control", "no-cache");

    // One manager a check: checks in flight are independent, and each cleans up after itself.
    auto* nam = new QNetworkAccessManager;
    QNetworkReply* reply = nam->get(request);
    auto tooLong = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLong](qint64 received, qint64) {
        // The flag must be set before abort(), which emits finished at once: handleAnswer() reads
        // the flag during that call.
        if (received > MAX_ANSWER_BYTES && !*tooLong) {
            *tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply, tooLong, &alerts, &urls] {
        handleAnswer(reply, *tooLong, alerts, urls);
        // The manager is the reply's parent, so this deletes both. deleteLater() waits until the
        // reply's own signal has returned.
        nam->deleteLater();
    });
    return reply;
}
