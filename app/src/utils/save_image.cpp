/*
 * Writes image bytes to a new file on a worker thread, then resumes the coroutine to tell the user
 * how it went. The path carries the outcome between the two: an empty one means failure and
 * selects the error toast.
 */
#include "utils/save_image.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <qcoro/qcorofuture.h>

#include "utils/show_toast.h"

namespace {

QString writeImage(const QByteArray &bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const QString path = QDir(folder).filePath(QString::number(micros) + QStringLiteral(".jpeg"));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a short or failed
    // write leaves no partial image under this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

}  // namespace

QCoro::Task<QString> saveLocalImage(QByteArray bytes) {
    // File I/O off the UI thread, so a slow disk never freezes the window.
    const QString path = co_await QtConcurrent::run(writeImage, bytes);
    if (path.isEmpty())
        showErrorToast(QStringLiteral("图片保存失败"));
    else
        showToastForAllPlatform(QStringLiteral("图片已保存到文档"));
    co_return path;
}
