#include "shell/base/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace shell {

namespace {

std::function<QString()> &reportTitle()
{
    static std::function<QString()> title;
    return title;
}

} // namespace

void invoke(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EInvalidOperation &e) {
        ShowException(e.text);
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

QString reportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void setReportTitle(std::function<QString()> title)
{
    reportTitle() = std::move(title);
}

void ShowException(const QString &message)
{
    QWidget *parent = QApplication::activeWindow();
    if (parent && !parent->isEnabled())
        parent = nullptr;
    const QString title = reportTitle() ? reportTitle()() : QString();
    QMessageBox box(QMessageBox::Critical, title, reportText(message), QMessageBox::Ok, parent);
    box.exec();
}

void reportLoadError(const std::exception &error)
{
    std::fprintf(stderr, "zakhod: %s\n", error.what());
    QMessageBox::critical(nullptr, QStringLiteral("zakhod"), QString::fromUtf8(error.what()));
}

} // namespace shell
