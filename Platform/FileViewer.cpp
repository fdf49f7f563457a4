#include "Platform/FileViewer.h"

namespace platform {

void FileViewer::reveal(const QUrl&) {}

void FileViewer::reveal(const QUrl&, const QString&, std::function<void(const QUrl&)>) {}

} // namespace platform
