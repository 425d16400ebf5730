// The texts the pages show, written once for every test that waits for them:
// the yes/no question, the outcome messages and the percentage prompt. The
// answer row holds a message 25 columns in; the bare forms serve where a test
// looks for the text anywhere in a row (inside terminal emulators that show
// the screen their own way, or in a message's first words).
#pragma once

#include <string>

namespace AdjustorTest {

// Screen text is compared as UTF-8 (the terminal's encoding) while the test
// sources compile plain literals to GBK: u8 literals keep their UTF-8 bytes.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Where the answer row's messages and prompts begin.
inline const std::string AnswerIndent(25, ' ');

// The choice every question ends with.
inline const std::string YesNo = U8(u8"(Y=是，N=否)");

// The outcome messages, each ending with its "press Enter" tail.
inline const std::string SaveSucceeded = U8(u8"保存到文件成功");
inline const std::string PressEnterToReturn = U8(u8"，按回车键返回...");
inline const std::string SavedMessage = SaveSucceeded + PressEnterToReturn;
inline const std::string InvalidMessage = U8(u8"键入的数据无效") + PressEnterToReturn;
// The prompt of the main menu's percentage (key 4).
inline const std::string PercentQuestion = U8(u8"战胜后学习阵型的几率(5-95)：");

// As the answer row holds them.
inline const std::string Saved = AnswerIndent + SavedMessage;
inline const std::string Invalid = AnswerIndent + InvalidMessage;
inline const std::string PercentPrompt = AnswerIndent + PercentQuestion;

}  // namespace AdjustorTest
