#pragma once
// The on-screen menu: one scrolling column of framed items at the top of the menu panel,
// one item per command, with the group headings above and the current value to the right
// of each frame. Chosen with a press and release of the left button on the same item;
// scrolled with the wheel.
#include <array>
#include <cstdint>

#include "ui/commands.h"
#include "ui/text.h"

// The commands from the top of the menu to the bottom, each group under its heading;
// menu.cpp checks that every command appears exactly once. The order also decides between
// commands that share a shortcut key.
// clang-format off
inline constexpr uint16_t kMenuOrder[kCommandCount] = {
    cmd::kRotaryAxle, cmd::kZoomIn, cmd::kZoomOut, cmd::kRandomLights, cmd::kDisplayingModel,
    cmd::kBumpsMode, cmd::kBackfaceCulling, cmd::kSetCurrentObject, cmd::kSetTransparentColor,
    cmd::kDisplacementFactor, cmd::kToleranceFactor, cmd::kSetSpeed, cmd::kRemoveUnusedVertices,
    cmd::kMergeVertices, cmd::kDrawNormalVectors, cmd::kMarkIntersectedEdges, cmd::kCropFaces,
    cmd::kCropFront, cmd::kRemoveDummyTriangles, cmd::kFixNormalVector, cmd::kMakeSerie,
    cmd::kRunStop, cmd::kDisplayRpBumps, cmd::kDrawValenceEdges, cmd::kTextureIntoObject,
    cmd::kDrawWave, cmd::kSketchNewObject, cmd::kShowOctalTree,
    // "inner elements"
    cmd::kRemoveInsideFaces, cmd::kSmoothInsideEdges, cmd::kSmoothInsideEdges2,
    cmd::kMarkInsideVertices, cmd::kRemoveInsideMarked, cmd::kRemoveAllInner,
    // "optimization/deform"
    cmd::kSelectOptimization, cmd::kProcessOptimization,
    // "file"
    cmd::kSelectSaveFormat, cmd::kProcessSave, cmd::kOpenNew, cmd::kOpenJoin,
    // "tess./displacement"
    cmd::kPartToTesselate, cmd::kSetTesselateArea, cmd::kTesselateSelectedPart,
    cmd::kTesselateInner, cmd::kTesselateTarget, cmd::kTesselateEdgeIntersection,
    cmd::kRemoveCracks, cmd::kDoDisplacement, cmd::kZChunkCare,
    // "chunk"
    cmd::kChunkOperations, cmd::kShowChunks, cmd::kSortChunks,
    // "shadow parameters"
    cmd::kRandomizeShadow, cmd::kShowRpShadows, cmd::kDisplayShadow,
    // "texture parameters"
    cmd::kTexturePlus, cmd::kTextureMinus, cmd::kSmallTextureMode, cmd::kTextureMapping,
    cmd::kTextureContent,
    // "edit/deform"
    cmd::kChoosePartToEdit, cmd::kChooseDeformation, cmd::kSubmitDeformation, cmd::kZeroEditValues,
    cmd::kEditMesh, cmd::kDeformJoined,
    // "Bezier objects"
    cmd::kSelectBezierObject, cmd::kEditBezierObject,
    // "splines objects"
    cmd::kSplinesObjects, cmd::kSplineSegmentsCount, cmd::kSelectCurveType,
    // "effects"
    cmd::kMotionBlur, cmd::kMorph, cmd::kShatterEffect, cmd::kSpheresAnimation,
};
// clang-format on

// Item colours (bytes blue, green, red, unused).
inline constexpr uint32_t kFrameColour = 0x0000FF00;    // green
inline constexpr uint32_t kHeadingColour = 0x00FFFF00;  // yellow
inline constexpr uint32_t kTextColour = 0xFFFFFFFF;     // white

struct MenuItem {
    uint8_t pressed = 0;     // 1 while the left button is down on this item
    int32_t x0, y0, x1, y1;  // frame in panel pixels; covers x0 <= x < x1, y0 <= y < y1.
                             // Signed: scrolling moves items above the top row.
    uint8_t flags = 0;       // CommandFlags of the command
    uint16_t command = 0;
    uint8_t keys[2] = {0, 0};
};

struct Menu {
    std::array<MenuItem, kCommandCount> items;  // in menu order
};

// Builds the items at natural size: each item 2 rows below the previous one (22 when it
// starts a group), 208 pixels wide from x = 2, 18 rows high per text line.
void LayoutMenu(Menu& menu);

// Multiplies every coordinate by the scales, rounding to the nearest integer.
void ScaleMenu(Menu& menu, double scaleX, double scaleY);

// The vertical distance between text lines of an item: cell width x 13 / 8.
inline int MenuLineStep(const FontCell& cell) { return cell.width * 13 / 8; }

// Draws every item that lies entirely inside the item area (the top itemAreaHeight rows of
// `panel`): frame, heading, label lines and the lines of the current value. With clear set
// the item area is filled with black first; without, items are drawn over what is there
// (keeps a pressed frame).
void DrawMenu(Bitmap32 panel, int32_t itemAreaHeight, const Menu& menu,
              const CommandTable& commands, const FontCell& cell, bool clear);

// Whether DrawMenu draws the item: its whole frame lies inside the item area, the top
// itemAreaHeight rows of a panel panelWidth wide. Items scrolled above or below it are not
// drawn and so can never be chosen.
bool IsMenuItemShown(const MenuItem& item, int32_t panelWidth, int32_t itemAreaHeight);

// The index (menu order) of the shown item whose frame contains the panel position
// (px, py), or -1. A position in the statistics or control area, between frames or beside
// them hits nothing.
int HitMenuItem(const Menu& menu, int32_t px, int32_t py, int32_t panelWidth,
                int32_t itemAreaHeight);

// Moves every item down by dy rows (up when negative), without limits.
void ScrollMenu(Menu& menu, int32_t dy);

// The wheel over the panel: scrolls by dy unless that would move the items down while the
// first item's top is at row 1 or lower, or up while the last item's top is already above
// itemAreaHeight - 10. Returns true when it scrolled.
bool ScrollMenuWithinLimits(Menu& menu, int32_t dy, int32_t itemAreaHeight);

// Marks item `index` pressed and draws its inner frame (inset 2 pixels, 3 at the top).
void PressMenuItem(Menu& menu, int index, Bitmap32 panel);

// The pressed item's index, or -1; ReleaseMenuItems clears every pressed mark.
int PressedMenuItem(const Menu& menu);
void ReleaseMenuItems(Menu& menu);

// A one-pixel outline through (x0, y0) and (x1, y1), both corners included. Pixels outside
// the bitmap are skipped.
void DrawRectangle(Bitmap32 target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   uint32_t colour);
