#include "resources.h"

// The images live in the window library, whose resources the linker keeps only when asked to.
// Q_INIT_RESOURCE names a function of the global namespace, so it is called from out here.
static void initKestrixResources() {
    Q_INIT_RESOURCE(kestrix);
}

namespace kestrix {

QImage resourceImage(const QString& name) {
    initKestrixResources();
    return QImage(QStringLiteral(":/kestrix/") + name);
}

} // namespace kestrix
