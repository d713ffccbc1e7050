#pragma once

namespace orvane {

// A directional move asked for by an arrow key.
enum class FocusDirection { Up, Right, Down, Left };

}  // namespace orvane
