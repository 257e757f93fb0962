#pragma once
// The page around the game in the browser build: the tab's size, the files kept in the browser's
// storage, and what the page shows when the game ends. The JavaScript half is page_runtime.js.

#include <string>

namespace cr::web {

/// The tab's inner size in CSS pixels (the window fills it).
struct PageSize {
  int width = 0, height = 0;
};
PageSize pageSize();

/// Device pixels per CSS pixel of the tab (window.devicePixelRatio; 1 when the browser gives none).
double devicePixelRatio();
/// Whether the page's WebGL context is drawn on the CPU (SwiftShader, llvmpipe), by the renderer name
/// the browser unmasks through WEBGL_debug_renderer_info; false when it does not say.
bool softwareWebGl();

/// Gives the canvas a drawing buffer (its width and height attributes) of `width` x `height` pixels
/// when it has another; its CSS box stays as the page lays it out, stretched over the buffer. The page
/// keeps the buffer's size and `scale` (buffer pixels per CSS pixel) as `cityrunCanvas` for the tests.
void fitCanvas(int width, int height, double scale);

/// Copies the stored folder (/data: preferences) to the browser's storage in the background. A call
/// while a copy runs is carried out after it. Storage that is full or refused is warned about once by
/// the page; the files stay in memory and the game plays on.
void persist();

/// Counts a frame drawn (the page's `cityrunFrames`, read to measure the frame rate) and, when it
/// changed, names the scene it showed (`cityrunScene`); the time of the first frame is kept as
/// `cityrunFirstFrameAt` (milliseconds since the page opened).
void frameDrawn(const std::string& scene);

/// Replaces the game's canvas with a line saying the game has ended (the player left it).
void showEnded();

}  // namespace cr::web
