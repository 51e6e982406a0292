/*
 * Resolves the app's folders, creating them on each request, and decides which addresses count as
 * web pages. With a root set, all three folders lie beneath it; otherwise Qt's standard locations
 * are used.
 */
#include "Paths.h"
#include "Services.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace plat {

Paths::Paths(QString root) : root_(std::move(root)) {}

static QString ensure(const QString& dir)
{
    QDir().mkpath(dir);
    return dir;
}

QString Paths::documentsDir() const
{
    if (!root_.isEmpty())
        return ensure(root_ + QStringLiteral("/documents"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString Paths::cachesDir() const
{
    if (!root_.isEmpty())
        return ensure(root_ + QStringLiteral("/caches"));
    return ensure(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString Paths::picturesDir() const
{
    if (!root_.isEmpty())
        return ensure(root_ + QStringLiteral("/pictures"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without a system pictures folder, the captures go into a subfolder of the documents folder.
    return ensure((pictures.isEmpty() ? documentsDir() : pictures) + QStringLiteral("/Kestrova"));
}

QString Paths::documentsFile(const QString& name) const { return documentsDir() + QLatin1Char('/') + name; }
QString Paths::cachesFile(const QString& name) const { return cachesDir() + QLatin1Char('/') + name; }

bool isWebUrl(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

} // namespace plat
