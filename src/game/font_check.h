// A content check that every shipped text can be drawn: each character of the texts under the
// assets folder must be in one of its fonts, or it would show as an empty box.
#pragma once

#include <ostream>
#include <string>

namespace qm {

// The fonts are every .ttf and .otf under Fonts/; the texts are the string values of every JSON
// file under the folder and the whole of every .txt, .md and .html file, except the licence files
// (licenses/ and LICENSES.md, which are read, not drawn). Writes one line to out per font that
// cannot be read and per file and character that no font has, and per text that is not UTF-8.
// Returns the number of lines written.
int CheckFontCoverage(const std::string& assetsDir, std::ostream& out);

}  // namespace qm
