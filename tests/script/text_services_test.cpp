/*
 * Starts the text engine for the game and makes a codes-only box. It checks that markup prints a
 * game variable into the box. It then stops the engine and finds the ready flag cleared and no box
 * 0 left.
 */
#include "script/text_services.h"

#include <gtest/gtest.h>

#include "script/variables.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace engine {
namespace {

TEST(TextServices, GameStartsTheTextEngineAndItsMarkupPrintsGameVariables) {
    g_aiGameVar[1999] = -42;
    StartTextEngineForGame();
    EXPECT_EQ(g_bTextEngineReady, 1u);
    TInfo info{};
    info.dwFontType = 1;
    info.iWidth = info.iHeight = 200;
    info.iCellWidth = info.iLineHeight = info.iFontSize = 20;
    info.dwFlags = TEXT_CODES_ONLY;  // no renderer here: codes without glyphs
    TextBox* box = FindTextBox(uint32_t(CreateTextBox(&info, 0)));
    ASSERT_NE(box, nullptr);
    // Variable 1999 prints as -42, and the second escape adds nothing to the codes.
    EXPECT_EQ(PutTextMarkup(box, "\\f1999\\f2000"), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(box->codes.data())), "-42");
    StopTextEngineForGame();
    EXPECT_EQ(g_bTextEngineReady, 0u);
    EXPECT_EQ(FindTextBox(0), nullptr);
    // Puts the variable back to zero so no later test sees -42.
    g_aiGameVar[1999] = 0;
}

}  // namespace
}  // namespace engine
