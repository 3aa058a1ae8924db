// The built-in sticker categories in the build's install folder, read the way the client reads them: each category
// document with its tab pictures, stickers that exist under plain names the picker knows as shipped, captions that
// carry the category's code prefix and survive the message framing, still pictures whose names choose a motion (all
// 32 between the two categories) and animated pictures that really animate.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <set>
#include <string>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "tests/tools/InstallFolder.h"

namespace {

// The motion number a still sticker's name carries: the digits after the last '.' before ".png"; none means 0.
int MotionNumber(const std::string& file) {
    const std::string stem = file.substr(0, file.find(".png"));
    const std::size_t dot = stem.rfind('.');
    const std::string tail = dot == std::string::npos ? stem : stem.substr(dot + 1);
    int number = 0;
    for (std::size_t i = 0; i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i])); ++i)
        number = number * 10 + (tail[i] - '0');
    return number;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct BuiltIn {
    const char* name;
    const char* code;    // every caption begins with it
    const char* marker;  // the picker previews names holding it from the install folder
};
const BuiltIn kBuiltIns[] = {
    {"inza", "(스티커_인자한인자양)", "sticker_vorbel1"},
    {"monster", "(스티커_색색괴물)", "sticker_vorbel2"},
};

TEST(StickerFiles, BuiltInCategoriesHoldWhatTheCatalogueAndPickerRead) {
    std::set<int> motions;
    for (const BuiltIn& category : kBuiltIns) {
        SCOPED_TRACE(category.name);
        const std::string folder = InstallPath("sticker/" + std::string(category.name) + "/");
        boost::property_tree::ptree document;
        ASSERT_NO_THROW(boost::property_tree::read_json(folder + category.name + ".json", document));

        const std::string icon = document.get<std::string>("icon");
        for (const char* ending : {"_select.png", "_normal.png"}) {
            const QImage tab(QString::fromStdString(folder + icon + ending));
            EXPECT_EQ(tab.size(), QSize(22, 22)) << icon << ending;
        }

        std::set<std::string> captions;
        int stills = 0, animated = 0;
        for (const auto& [key, sticker] : document.get_child("stickerlist")) {
            const std::string file = sticker.get<std::string>("filename");
            const std::string caption = sticker.get<std::string>("caption");
            SCOPED_TRACE(file);
            EXPECT_TRUE(IsPlainStickerName(Utf8ToWide(file)));
            EXPECT_NE(file.find(category.marker), std::string::npos);
            // A caption is a whole sticker code: the prefix, then a word; no ':' or line break, which would split
            // the sticker message it travels in.
            EXPECT_EQ(caption.rfind(category.code, 0), 0u) << caption;
            EXPECT_GT(caption.size(), std::string(category.code).size()) << caption;
            EXPECT_EQ(caption.find_first_of(":\r\n"), std::string::npos) << caption;
            EXPECT_TRUE(captions.insert(caption).second) << "repeated caption " << caption;

            QImageReader reader(QString::fromStdString(folder + file));
            ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
            EXPECT_EQ(reader.size(), QSize(142, 142));
            if (EndsWith(file, ".png")) {
                ++stills;
                const int motion = MotionNumber(file);
                EXPECT_TRUE(motion >= 0 && motion <= 31) << motion;
                motions.insert(motion);
                // The picture floats over the chat: its corners are see-through.
                EXPECT_EQ(qAlpha(reader.read().pixel(0, 0)), 0);
            } else {
                ASSERT_TRUE(EndsWith(file, ".gif"));
                ++animated;
                EXPECT_GT(reader.imageCount(), 1);
                QImage first = reader.read();
                EXPECT_GT(reader.nextImageDelay(), 0);
                EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
                QImage second = reader.read();
                EXPECT_NE(first, second) << "the frames do not move";
            }
        }
        EXPECT_GE(stills, 8);
        EXPECT_GE(animated, 1);
    }
    EXPECT_EQ(motions.size(), 32u) << "every motion should be playable from a built-in sticker";
}

}  // namespace
