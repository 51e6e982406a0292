#pragma once
// The update check: on Windows, asks the update server for the newest version and offers
// its download page. The answer arrives later, over whatever screen is showing.
#include <QJsonValue>
#include <QString>
#include <optional>

class QNetworkReply;
namespace plat {
class Alerts;
class UrlOpener;
} // namespace plat

// Scheme and host of the update server this build asks (build setting KESTROVA_UPDATE_URL).
QString defaultUpdateServer();

// Whether an answer's `version` [major, minor, revision] is newer than the running one;
// nullopt when a part the comparison needs is missing or not a number.
std::optional<bool> isNewerVersion(const QJsonValue& version);

// Does nothing unless platform is "Win". Otherwise sends the request and returns it; it is
// deleted once its answer has been handled. An empty serverBase means defaultUpdateServer().
// alerts and urls must outlive the request.
QNetworkReply* checkForUpdates(const QString& platform, plat::Alerts& alerts, plat::UrlOpener& urls,
                               const QString& serverBase = {});
