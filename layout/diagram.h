#pragma once

#include "cpu/machine.h"
#include "cpu/registers.h"

#include <array>
#include <cstdint>
#include <string_view>

// The processor's diagram as data: every box, caption, address, register field and path bar of
// the window, where it lies and how it is coloured, in device-independent pixels. Each front end
// draws it from here in its own types.
namespace kestrix {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The colours that mean something on the diagram; every other colour comes from the palette.
inline constexpr Colour dataPathColour{0, 0, 255};
inline constexpr Colour addressPathColour{0, 128, 0};
inline constexpr Colour controlPathColour{255, 0, 0};
inline constexpr Colour unitColour{255, 255, 255}; // a unit box's fill while the processor runs
inline constexpr Colour crashedColour{255, 0, 0};  // a unit box's fill once it has crashed
inline constexpr Colour outlineColour{0, 0, 0};    // the one-pixel outline of a unit box
// Every text on a unit box: the boxes are white or red whatever the palette, so a dark desktop's
// light window-text colour would all but vanish on them.
inline constexpr Colour unitTextColour{0, 0, 0};
// The bars in the colours a colour-blind learner tells apart (View > Colour-Blind Safe Paths):
// their distances under simulated protan, deutan and tritan vision stay above 40 in CAM02-UCS,
// and each kind has a dash pattern of its own as well, so that no path is told by colour alone.
inline constexpr Colour safeDataPathColour{0, 0, 128};
inline constexpr Colour safeAddressPathColour{86, 180, 233};
inline constexpr Colour safeControlPathColour{213, 94, 0};
inline constexpr Colour pathGapColour{0, 0, 0}; // between a safe bar's dashes
// A text of the trace table that changed against the row before, bold as well: one colour for a
// light base, one for a dark one, each well apart from its base.
inline constexpr Colour traceChangeOnLight{176, 48, 0};
inline constexpr Colour traceChangeOnDark{255, 176, 80};

// The window's client area, below the menu bar, in device-independent pixels.
inline constexpr Size clientSize{442, 305};

// The three paths a bar belongs to.
enum class PathKind { data, address, control };

// How the bars are drawn: in the colours described to the learner, or in the colour-blind safe
// colours with their dashes.
enum class PathLook { described, safe };

// A bar's ink: its colour, and along its length `dash` pixels of it then `gap` pixels of
// pathGapColour, counted from the diagram's edge; a gap of 0 is a solid bar.
struct PathStyle {
    Colour colour;
    int dash = 0;
    int gap = 0;
};

constexpr PathStyle pathStyle(PathKind kind, PathLook look) {
    const bool safe = look == PathLook::safe;
    switch (kind) {
    case PathKind::data:
        return {safe ? safeDataPathColour : dataPathColour};
    case PathKind::address:
        return safe ? PathStyle{safeAddressPathColour, 6, 3} : PathStyle{addressPathColour};
    case PathKind::control:
        return safe ? PathStyle{safeControlPathColour, 3, 3} : PathStyle{controlPathColour};
    }
    return {};
}

// Whether the pixel `along` pixels from the diagram's edge, along a bar's length, is inked.
constexpr bool inked(const PathStyle& style, int along) {
    return style.gap == 0 || along % (style.dash + style.gap) < style.dash;
}

// What a bar is called, in its tooltip and to a screen reader.
constexpr std::string_view pathName(PathKind kind) {
    switch (kind) {
    case PathKind::data:
        return "data path";
    case PathKind::address:
        return "address path";
    case PathKind::control:
        return "control path";
    }
    return {};
}

enum class DiagramKind {
    box,     // a unit box: filled, with a one-pixel outline
    caption, // a unit's caption, in the heavy caption font
    address, // a cell's address beside it, in the window font
    field,   // a register's text: a label widget of its own, placed here
    bar,     // a data, address or control path: filled, no outline
};

// One thing on the diagram. Boxes and bars use the whole rectangle; texts use its top-left
// corner and size themselves to their text.
struct DiagramItem {
    DiagramKind kind;
    std::string_view name; // the designer's name: Shape1, Label3, mar...
    Rect rect;
    std::string_view text = {};     // a caption or address; for a field, its unit's caption
    PathKind path = PathKind::data; // a bar's path
    Register reg = Register::mar;   // a field's register
};

namespace item {

constexpr DiagramItem box(std::string_view name, int x, int y, int w, int h) {
    return {DiagramKind::box, name, Rect{x, y, w, h}};
}
constexpr DiagramItem caption(std::string_view name, std::string_view text, int x, int y) {
    return {DiagramKind::caption, name, Rect{x, y, 0, 0}, text};
}
// The caption of the unit that holds a register.
constexpr DiagramItem caption(std::string_view name, Register reg, int x, int y) {
    return caption(name, registerName(reg).unit, x, y);
}
constexpr DiagramItem address(std::string_view name, int cell, int x, int y) {
    return {DiagramKind::address, name, Rect{x, y, 0, 0}, cellAddress(cell)};
}
// Named after its register's key, and read by its unit's caption.
constexpr DiagramItem field(Register reg, int x, int y) {
    const RegisterName& names = registerName(reg);
    return {DiagramKind::field, names.key, Rect{x, y, 0, 0}, names.unit, {}, reg};
}
constexpr DiagramItem bar(std::string_view name, PathKind path, int x, int y, int w, int h) {
    return {DiagramKind::bar, name, Rect{x, y, w, h}, {}, path};
}

} // namespace item

// The whole diagram in paint order, each item over the ones before it. The register fields are
// widgets and so lie above everything painted; no painted item overlaps one, so the order holds.
inline constexpr auto diagramItems = [] {
    using namespace item;
    return std::array{
        box("Shape1", 40, 8, 89, 41),     // control unit
        box("Shape2", 8, 96, 113, 121),   // arithmetic-logic unit
        box("Shape3", 160, 112, 97, 41),  // current instruction register
        box("Shape4", 296, 56, 137, 225), // main store
        box("Shape5", 160, 216, 97, 41),  // memory write buffer
        box("Shape6", 160, 176, 97, 41),  // memory read buffer
        box("Shape7", 160, 8, 97, 41),    // program counter
        box("Shape8", 296, 8, 97, 41),    // memory address register
        caption("Label1", "MS (RAM)", 304, 60),
        caption("Label2", Register::mar, 304, 12),
        field(Register::mar, 336, 24),
        address("Label4", 0, 312, 84),
        address("Label5", 1, 312, 108),
        address("Label6", 2, 312, 132),
        address("Label7", 3, 312, 156),
        address("Label8", 6, 312, 228),
        address("Label9", 4, 312, 180),
        address("Label10", 5, 312, 204),
        address("Label11", 7, 312, 252),
        caption("Label12", Register::pc, 168, 12),
        field(Register::pc, 200, 24),
        caption("Label14", Register::cir, 168, 116),
        field(Register::cir, 200, 128),
        caption("Label3", Register::cu, 48, 12),
        field(Register::cu, 72, 24),
        field(Register::mwb, 200, 232),
        field(Register::mrb, 200, 192),
        caption("Label18", Register::mrb, 168, 180),
        caption("Label13", Register::mwb, 168, 220),
        caption("Label15", "ALU", 16, 100),
        box("Shape10", 16, 168, 97, 41), // accumulator 2
        box("Shape9", 16, 120, 97, 41),  // accumulator 1
        field(Register::accu2, 56, 184),
        field(Register::accu1, 56, 136),
        caption("Label16", Register::accu1, 24, 124),
        caption("Label17", Register::accu2, 24, 172),
        bar("Shape11", PathKind::data, 256, 232, 41, 9), // MWB to the store
        bar("Shape12", PathKind::data, 256, 192, 41, 9), // MRB to the store
        bar("Shape13", PathKind::data, 64, 232, 97, 9),  // ALU down and right to MWB
        bar("Shape14", PathKind::data, 64, 216, 9, 25),
        bar("Shape15", PathKind::data, 200, 152, 9, 25),   // CIR to MRB
        bar("Shape16", PathKind::data, 120, 128, 41, 9),   // ALU to CIR
        bar("Shape17", PathKind::address, 240, 56, 9, 57), // CIR up and across to MAR
        bar("Shape18", PathKind::address, 256, 16, 41, 9), // PC/SCR to MAR
        bar("Shape19", PathKind::address, 240, 56, 41, 9),
        bar("Shape20", PathKind::address, 272, 32, 25, 9),
        bar("Shape21", PathKind::address, 272, 32, 9, 33),
        bar("Shape22", PathKind::address, 344, 48, 9, 9),  // MAR to the store
        bar("Shape23", PathKind::control, 128, 24, 33, 9), // CU to PC/SCR
        bar("Shape24", PathKind::control, 168, 56, 9, 57), // CU down and across to CIR
        bar("Shape25", PathKind::control, 56, 48, 9, 49),  // CU to the ALU
        bar("Shape26", PathKind::control, 96, 56, 81, 9),
        bar("Shape27", PathKind::control, 96, 48, 9, 17),
    };
}();

// The memory cell fields and the buttons, which lie above the diagram.
constexpr Rect cellRect(int cell) {
    return {344, 80 + 24 * cell, 81, 21};
}
inline constexpr Rect runButtonRect{8, 272, 89, 25};
inline constexpr Rect stepButtonRect{104, 272, 89, 25};

// The zoom steps of View > Zoom In and Zoom Out, in percent; 100 is the diagram as laid out.
inline constexpr std::array zoomSteps{100, 125, 150, 175, 200, 250, 300};

// A length or place of the layout at a zoom in percent, rounded to a whole pixel. Rectangles
// are zoomed by their edges, so that items that meet in the layout meet at every zoom, and every
// edge lies on a whole pixel: the zoomed diagram stays crisp.
constexpr int zoomed(int length, int percent) {
    const int scaled = length * percent;
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}
constexpr Rect zoomed(Rect r, int percent) {
    const int left = zoomed(r.x, percent);
    const int top = zoomed(r.y, percent);
    return {left, top, zoomed(r.x + r.width, percent) - left,
            zoomed(r.y + r.height, percent) - top};
}
constexpr Size zoomed(Size s, int percent) {
    return {zoomed(s.width, percent), zoomed(s.height, percent)};
}

} // namespace kestrix
