#include "Platform/LoadableModule.h"

#include "Platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

TOVAN_LOGGING_CATEGORY(lcLoadableModule, "LoadableModule")

namespace {

// The modules' folder: lib/tovan beside the program's own folder, where the installation puts it
// (and the build tree, for the program itself); for a test or a benchmark, which runs from
// elsewhere in the build tree, the build tree's. A path, never a name for the loader to search
// for: a module is opened from where this build put it or not at all.
QString moduleFolder()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).canonicalFilePath();
    // Empty when the program file was replaced or removed while running (an upgrade): no folder
    // then, rather than one relative to the working folder.
    if (program.isEmpty())
        return {};
    const QString beside = QFileInfo(program).dir().filePath(QStringLiteral("../lib/tovan"));
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
    const QString buildTree = QStringLiteral(TOVAN_BUILD_TREE);
    if (program.startsWith(buildTree + u'/'))
        return QStringLiteral(TOVAN_BUILD_MODULE_FOLDER);
    return {};
}

} // namespace

namespace platform {

LoadableModule::LoadableModule(const char* fileName)
    : fileName_(fileName)
{
}

void LoadableModule::preload()
{
    std::call_once(opened_, [this] {
        static const QString folder = moduleFolder();
        if (folder.isEmpty()) {
            qCWarning(lcLoadableModule) << "Could not load" << fileName_ << "- no module folder beside the program";
            return;
        }
        const QByteArray path = QFile::encodeName(folder + u'/' + QLatin1String(fileName_));
        // RTLD_LOCAL: the module's symbols serve only what asks this object for them.
        handle_ = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            qCWarning(lcLoadableModule) << "Could not load" << fileName_ << "-" << dlerror();
    });
}

void* LoadableModule::symbol(const char* name)
{
    preload();
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found)
        qCWarning(lcLoadableModule) << fileName_ << "has no" << name;
    return found;
}

} // namespace platform
