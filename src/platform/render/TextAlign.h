#pragma once

namespace platform {

/// Where the lines of a text sit across their rectangle.
enum class HorizontalAlign { Left, Center, Right };

/// Where the block of lines of a text sits between the top and bottom of its rectangle.
enum class VerticalAlign { Top, Middle, Bottom };

}  // namespace platform
