/*
 * The constructor puts a static message handler in front of the one in use, and the destructor
 * puts that one back; the handler finds its instance through current().
 */
#pragma once
// Collects the log lines written while it lives, and still passes them on to Qt Test.
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture()
    {
        // Set before the handler goes in. Keep one capture alive at a time: a second would save
        // handle() as its own previous handler, which would then call itself without end.
        current() = this;
        previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous());
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool has(const QString& line) const { return lines.contains(line); }
    bool hasPrefix(const QString& prefix) const
    {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    QStringList lines;

private:
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        if (current())
            current()->lines << msg;
        if (previous())
            previous()(type, ctx, msg);
    }
};
