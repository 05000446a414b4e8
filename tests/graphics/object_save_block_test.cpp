// The objects' block of a saved game on the software renderer's object list: the bytes written
// for a screen against a block built by hand, the objects made again from it, and blocks that
// are not laid out as written refused.
#include "graphics/object_save_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/graphics_scene.h"
#include "support/saved_game_writer.h"

namespace {

using namespace engine;
using testsupport::Object;

constexpr uint32_t kPicture = 10, kColour = 11;

class ObjectSaveBlock : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture file has to exist before Start, and ASSERT_TRUE ends the test right away if
        // the graphics fail to start.
        graphics_.WriteImage("pic.epa", 64, 48, 0xFF204060);
        ASSERT_TRUE(graphics_.Start());
    }

    // A picture placed, turned, zoomed, cut and faded by the script, then moved and faded
    // more by an animation; a colour fill kept hidden; and what a saved game leaves out.
    void BuildScreen() {
        GraphicObject* picture = Object(AddObject("pic.epa", -1, 1, kPicture));
        SetObjectPosition(picture, 20, 30, 0);
        SetObjectCentre(picture, 5, 6);
        SetObjectRotationXYZ(picture, 0, 0, 30, 0);
        SetObjectZoomXY(picture, 150, 50, 0);
        SetObjectAlpha(picture, 200, 0);
        const RECT part{1, 2, 30, 40};
        SetObjectSourceRect(picture, &part, 0);
        // The quake settings are saved as well: PictureRecord expects quake_on 1 with these
        // amplitudes and period.
        SetObjectQuake(picture, 3, 4, 100);
        MoveObjectBy(picture, 50, 0, 1);  // an animation's share, left out
        AddObjectAlpha(picture, -55, 1);

        // The first argument becomes the blend and the third the priority, since the expected
        // record has blend 12 and priority 4. The saved name is "$CLR$" followed by the colour in
        // eight lowercase hexadecimal digits.
        GraphicObject* colour = Object(AddColorObject(12, 0xFF00FF00u, 4, kColour));
        SetObjectShowBits(colour, 0, 3);  // neither shown nor kept...
        SetObjectShowBits(colour, 1, 1);  // ...then shown, not kept: bits 5

        AddChildObject(picture, "pic.epa", kOwnedObject);  // owned: not saved
        DeleteObject(Object(AddColorObject(0, 0, 2, 0)));  // deleted: passed over
        AddColorObject(0, 0, 20, 0);                       // above the priority: not saved
    }

    // The record expected for the picture holds only the script's values. The animation's move of
    // 50 and its alpha of -55 leave no trace, so x stays 20 and alpha stays 200. Blend is left to
    // the caller because it is read from the live object, and every unset field keeps
    // ObjectSaveRecord's default.
    static ObjectSaveRecord PictureRecord() {
        ObjectSaveRecord r;
        r.id = kPicture;
        r.show_bits = kShowAll;
        r.priority = 1;
        r.x = 20;
        r.y = 30;
        r.centre_x = 5;
        r.centre_y = 6;
        r.rotation_z = 30;
        r.zoom_x = 150;
        r.zoom_y = 50;
        r.alpha = 200;
        r.source_rect = {1, 2, 30, 40};
        r.quake_on = 1;
        r.quake_amplitude_x = 3;
        r.quake_amplitude_y = 4;
        r.quake_period = 100;
        std::strcpy(r.name, "pic.epa");
        return r;
    }

    testsupport::SoftGraphics graphics_;
};

// The first call, with a null buffer, only gives the size. The buffer is then filled with 0xEE so
// that any byte the writing call leaves alone breaks the comparison. 19 is the highest priority
// saved, so the fill at priority 20 in BuildScreen is left out.
std::vector<uint8_t> SavedBlock() {
    std::vector<uint8_t> block(SaveObjects(nullptr, 19), 0xEE);
    EXPECT_EQ(SaveObjects(block.data(), 19), block.size());
    return block;
}

TEST_F(ObjectSaveBlock, WritesTheBaseValuesOfTheTopLevelObjectsUpToThePriority) {
    BuildScreen();
    ObjectSaveRecord picture = PictureRecord();
    // The picture's blend is whatever AddObject gave it, so it is copied from the object rather
    // than fixed here.
    picture.blend = Object(kPicture)->blend;
    ObjectSaveRecord colour;
    colour.id = kColour;
    colour.blend = 12;
    colour.show_bits = kShowPriority;  // bits 5 without the kept bit: saved as 4
    colour.priority = 4;
    // The centre and position of a colour fill are taken from the live object, because the test
    // never sets them.
    colour.centre_x = Object(kColour)->live.centre_x;
    colour.centre_y = Object(kColour)->live.centre_y;
    colour.zoom_x = colour.zoom_y = 100;
    colour.alpha = 255;
    // A colour fill's shown part is the whole 800 by 600 screen.
    colour.source_rect = {0, 0, 800, 600};
    std::strcpy(colour.name, "$CLR$ff00ff00");
    colour.x = Object(kColour)->live.x;
    colour.y = Object(kColour)->live.y;

    EXPECT_EQ(SavedBlock(), testsupport::ObjectBlock({picture, colour}));
}

// With nothing to save, the block is just a four-byte count of zero. A fill at priority 25 is
// above 19, so the block stays empty. After shutdown even the size call returns 0, with no count
// at all.
TEST_F(ObjectSaveBlock, AScreenWithNothingToSaveIsABlockOfNoObject) {
    EXPECT_EQ(SavedBlock(), std::vector<uint8_t>(4, 0));
    AddColorObject(0, 0, 25, 0);
    EXPECT_EQ(SavedBlock(), std::vector<uint8_t>(4, 0));
    ShutdownGraphics();
    EXPECT_EQ(SaveObjects(nullptr, 19), 0u);
}

TEST_F(ObjectSaveBlock, MakesTheObjectsAgainWithTheirSavedValues) {
    BuildScreen();
    const std::vector<uint8_t> block = SavedBlock();
    std::vector<ObjectSaveRecord> records;
    // This is a round trip: parse the written block, destroy every object, then restore from the
    // records. Only two objects come back; the owned child, the deleted fill and the fill at
    // priority 20 were never saved. x_change of 0 shows the animation's move is not brought back.
    ASSERT_TRUE(ParseObjectBlock(block.data(), block.size(), &records));
    DestroyAllObjects();
    ASSERT_EQ(RestoreObjects(records), 1u);

    ASSERT_EQ(g_nObjects, 2u);
    const GraphicObjectState& p = Object(kPicture)->live;
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.x_change, 0);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.centre_x, 5);
    EXPECT_EQ(p.rotation_z, 30);
    EXPECT_EQ(p.zoom_x, 150);
    EXPECT_EQ(p.zoom_y, 50);
    EXPECT_EQ(p.alpha, 200);
    EXPECT_EQ(p.source_rect.left, 1);
    EXPECT_EQ(p.source_rect.bottom, 40);
    EXPECT_EQ(p.quake_on, 1);
    EXPECT_EQ(p.quake_amplitude_y, 4);
    EXPECT_EQ(p.quake_period, 100u);
    EXPECT_EQ(p.show_bits, kShowAll);
    EXPECT_EQ(Object(kPicture)->priority, 1);
    // A colour fill keeps its colour, priority and id, and nothing else.
    const GraphicObject* colour = Object(kColour);
    EXPECT_STREQ(colour->name, "$CLR$ff00ff00");
    EXPECT_EQ(colour->priority, 4);
    // The show bits were saved as kShowPriority but come back as kShowAll.
    EXPECT_EQ(colour->live.show_bits, kShowAll);
}

// A record whose picture file does not exist is skipped without stopping the rest, so the colour
// record after it is still restored. A bare "$CLR$" is read as colour 0, and the object is then
// named "$CLR$0".
TEST_F(ObjectSaveBlock, ARecordWhosePictureIsGoneIsSkipped) {
    ObjectSaveRecord gone = PictureRecord();
    std::strcpy(gone.name, "gone.epa");
    ObjectSaveRecord colour;
    colour.id = 5;
    colour.priority = 3;
    std::strcpy(colour.name, "$CLR$");  // no digits: colour 0
    const std::vector<uint8_t> block = testsupport::ObjectBlock({gone, colour});
    std::vector<ObjectSaveRecord> records;
    ASSERT_TRUE(ParseObjectBlock(block.data(), block.size(), &records));
    RestoreObjects(records);
    EXPECT_EQ(FindGraphicObject(kPicture), nullptr);
    EXPECT_STREQ(Object(5)->name, "$CLR$0");
}

// The "$CLR$" prefix may be followed by any number of hexadecimal digits, upper or lower case,
// including none. Any other character, a minus sign, or a missing prefix fails. The colour is
// compared only for names that parse.
TEST(ObjectSaveBlockNames, ColourNamesAreHexadecimal) {
    struct Case {
        const char* name;
        bool ok;
        uint32_t colour;
    };
    for (const Case& c : {Case{"$CLR$ff00ff00", true, 0xFF00FF00u}, Case{"$CLR$AbC", true, 0xABC},
                          Case{"$CLR$", true, 0}, Case{"$CLR$12g4", false, 0},
                          Case{"$CLR$-1", false, 0}, Case{"pic.epa", false, 0}}) {
        uint32_t colour = 0;
        EXPECT_EQ(ParseColourObjectName(c.name, &colour), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.name;
        }
    }
}

// Each case is a copy of a good two-record block with one change. The good block is first shown to
// parse into two records, so each refusal below comes from that change alone. PutWord at offset 0
// overwrites the leading four-byte count.
TEST(ObjectSaveBlockParse, RefusesBlocksThatAreNotLaidOutAsWritten) {
    ObjectSaveRecord record;
    std::strcpy(record.name, "pic.epa");
    const std::vector<uint8_t> good = testsupport::ObjectBlock({record, record});
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    auto truncated = good;
    truncated.pop_back();
    cases.push_back({"a record cut short", truncated});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"a byte left over", longer});
    auto counted = good;
    testsupport::PutWord(counted, 0, 3);
    cases.push_back({"a count past the records", counted});
    auto huge = good;
    testsupport::PutWord(huge, 0, 0xFFFFFFFFu);
    cases.push_back({"a count past any list", huge});
    auto unterminated = good;
    // This overwrites 32 bytes starting 100 bytes into the first record, just past the four-byte
    // count, with 'a', leaving that name with no terminating zero.
    std::memset(&unterminated[4 + 100], 'a', 32);
    cases.push_back({"a name without its end", unterminated});
    ObjectSaveRecord bad_colour = record;
    std::strcpy(bad_colour.name, "$CLR$12g4");
    cases.push_back({"a colour that is not hexadecimal", testsupport::ObjectBlock({bad_colour})});

    std::vector<ObjectSaveRecord> records;
    ASSERT_TRUE(ParseObjectBlock(good.data(), good.size(), &records));
    EXPECT_EQ(records.size(), 2u);
    for (const Case& c : cases) {
        records.clear();
        EXPECT_FALSE(ParseObjectBlock(c.block.data(), c.block.size(), &records)) << c.what;
    }
}

}  // namespace
