#pragma once

#include <QString>
#include <vector>

namespace kestrix {

// An example program bundled with the window program.
struct Example {
    QString title; // the title of its task file
    QString path;  // its program file, in the resources
};

// The bundled examples, ordered by title. Each is a program file NAME.KXP of the examples folder
// whose title is the one its task file NAME.toml gives (the file name where it has none). They
// are resources of the window program, so it finds them from any folder.
std::vector<Example> bundledExamples();

} // namespace kestrix
