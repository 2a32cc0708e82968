// Where the lines of a paragraph sit inside their column, for the text
// layout and the documents laid out with it.
#pragma once

namespace tivra::printing {

// `End` follows the paragraph's reading direction: right for left-to-right,
// left for right-to-left.
enum class TextAlign { Left, Right, Center, End };

}  // namespace tivra::printing
