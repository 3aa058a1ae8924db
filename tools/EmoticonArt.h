// The program's own emoticon set: every emoticon's picture name, its codes in English, Korean and Japanese, and the
// function that draws its picture; and the emoticons document that lists them.
#pragma once

#include <string>
#include <vector>

class CCanvas;

struct EmoticonArt {
    const wchar_t* name;  // the picture file is <name>.png in the Emoticon folder
    const char* english;  // the codes, UTF-8
    const char* korean;
    const char* japanese;
    void (*paint)(CCanvas&);
};

// The pictures are square, this many pixels wide, on a transparent background.
constexpr int kEmoticonSize = 60;

const std::vector<EmoticonArt>& Emoticons();
// The emoticons document (UTF-8 XML): the pictures in an array of "@drawable/<name>" items and one "|"-joined code
// list per language, in the order of Emoticons().
std::string EmoticonDocument();
