// The texts and captions of the boxes the process shows at start-up and for the quit
// question. They are written here in UTF-8 and handed to the message boxes in Shift-JIS, the
// engine's own encoding (ToSjis).
#pragma once

#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kTextOtherUser =
    "別のユーザーが起動中です。ユーザーを切り替えて終了させてから起動して下さい。";
inline constexpr std::string_view kTextGameIniFailed = "設定ファイルの読み込みに失敗しました。";
inline constexpr std::string_view kTextDataFilesWrong = "このアプリは『ＶＡＬＭＯＲＥ』専用です。";
inline constexpr std::string_view kTextSystemFilesFailed =
    "システムファイルの読み込みに失敗しました。";
inline constexpr std::string_view kTextNeedTrueColour =
    "画面をトゥルーカラーにして、再度実行して下さい。";
inline constexpr std::string_view kTextNeedScreenSize =
    "画面を８００×６００以上に設定して、再度実行して下さい。";
inline constexpr std::string_view kTextWindowFailed = "ウィンドウ作成エラー";
inline constexpr std::string_view kTextConfirmQuit = "終了しますか？";

inline constexpr std::string_view kCaptionProgram = "MOVRA.exe";
inline constexpr std::string_view kCaptionWindowClass = "MOVRA";

// UTF-8 to Shift-JIS; the texts above always convert.
std::string ToSjis(std::string_view utf8);

}  // namespace engine
