#include "resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace, so it is called from out here.
static void initKestrixResources() {
    Q_INIT_RESOURCE(kestrix);
}

namespace kestrix {

void initResources() {
    initKestrixResources();
}

} // namespace kestrix
