#pragma once

#include <QFont>

namespace orvane {

// A type role of the kit: a step of the type scale at a weight, in the body face (Manrope) or the
// heading face (Sora). kitFont makes the font at the app's text scale; letter spacing stays
// with the caller, since the same role is tracked wider in capitals.
struct KitType {
  double size = 14;  // logical pixels at text scale 1
  int weight = QFont::Normal;
  bool heading = false;
};

}  // namespace orvane

namespace orvane::type {

// The type scale, in logical pixels at text scale 1.
namespace step {
inline constexpr double micro = 9;
inline constexpr double tiny = 10;
inline constexpr double note = 11;
inline constexpr double notePlus = 11.5;
inline constexpr double caption = 12;
inline constexpr double captionPlus = 12.5;
inline constexpr double label = 13;
inline constexpr double labelPlus = 13.5;
inline constexpr double body = 14;
inline constexpr double bodyPlus = 14.5;
inline constexpr double bodyLarge = 15;
inline constexpr double subtitle = 16;
inline constexpr double titleSmall = 17;
inline constexpr double title = 18;
inline constexpr double titleLarge = 19;
inline constexpr double headlineSmall = 20;
inline constexpr double headline = 22;
inline constexpr double headlineLarge = 24;
inline constexpr double display = 28;
inline constexpr double displayLarge = 34;
}  // namespace step

// The roles, named <step><weight>: Regular, Medium, Semibold, Bold, Heavy or Black; a Heading
// suffix sets them in the heading face.
// Roles in use:
inline constexpr KitType microHeavy{step::micro, QFont::ExtraBold};
inline constexpr KitType tinyBold{step::tiny, QFont::Bold};
inline constexpr KitType tinyHeavy{step::tiny, QFont::ExtraBold};
inline constexpr KitType noteSemibold{step::note, QFont::DemiBold};
inline constexpr KitType noteBold{step::note, QFont::Bold};
inline constexpr KitType noteHeavy{step::note, QFont::ExtraBold};
inline constexpr KitType noteBlack{step::note, QFont::Black};
inline constexpr KitType notePlusHeavy{step::notePlus, QFont::ExtraBold};
inline constexpr KitType captionRegular{step::caption, QFont::Normal};
inline constexpr KitType captionMedium{step::caption, QFont::Medium};
inline constexpr KitType captionSemibold{step::caption, QFont::DemiBold};
inline constexpr KitType captionBold{step::caption, QFont::Bold};
inline constexpr KitType captionHeavy{step::caption, QFont::ExtraBold};
inline constexpr KitType captionPlusMedium{step::captionPlus, QFont::Medium};
inline constexpr KitType captionPlusBold{step::captionPlus, QFont::Bold};
inline constexpr KitType labelRegular{step::label, QFont::Normal};
inline constexpr KitType labelMedium{step::label, QFont::Medium};
inline constexpr KitType labelSemibold{step::label, QFont::DemiBold};
inline constexpr KitType labelBold{step::label, QFont::Bold};
inline constexpr KitType labelHeavy{step::label, QFont::ExtraBold};
inline constexpr KitType labelPlusMedium{step::labelPlus, QFont::Medium};
inline constexpr KitType bodyRegular{step::body, QFont::Normal};
inline constexpr KitType bodyMedium{step::body, QFont::Medium};
inline constexpr KitType bodySemibold{step::body, QFont::DemiBold};
inline constexpr KitType bodyBold{step::body, QFont::Bold};
inline constexpr KitType bodyHeavy{step::body, QFont::ExtraBold};
inline constexpr KitType bodyPlusMedium{step::bodyPlus, QFont::Medium};
inline constexpr KitType bodyPlusBold{step::bodyPlus, QFont::Bold};
inline constexpr KitType bodyLargeSemibold{step::bodyLarge, QFont::DemiBold};
inline constexpr KitType bodyLargeBold{step::bodyLarge, QFont::Bold};
inline constexpr KitType bodyLargeHeavy{step::bodyLarge, QFont::ExtraBold};
inline constexpr KitType subtitleBold{step::subtitle, QFont::Bold};
inline constexpr KitType subtitleHeavy{step::subtitle, QFont::ExtraBold};
inline constexpr KitType titleBold{step::title, QFont::Bold};
inline constexpr KitType headlineBold{step::headline, QFont::Bold};
inline constexpr KitType displayHeavy{step::display, QFont::ExtraBold};
inline constexpr KitType labelHeavyHeading{step::label, QFont::ExtraBold, true};
inline constexpr KitType bodyLargeBoldHeading{step::bodyLarge, QFont::Bold, true};
inline constexpr KitType bodyLargeHeavyHeading{step::bodyLarge, QFont::ExtraBold, true};
inline constexpr KitType subtitleHeavyHeading{step::subtitle, QFont::ExtraBold, true};
inline constexpr KitType titleSmallBoldHeading{step::titleSmall, QFont::Bold, true};
inline constexpr KitType titleBoldHeading{step::title, QFont::Bold, true};
inline constexpr KitType titleHeavyHeading{step::title, QFont::ExtraBold, true};
inline constexpr KitType titleLargeBoldHeading{step::titleLarge, QFont::Bold, true};
inline constexpr KitType headlineSmallBoldHeading{step::headlineSmall, QFont::Bold, true};
inline constexpr KitType headlineSmallHeavyHeading{step::headlineSmall, QFont::ExtraBold, true};
inline constexpr KitType headlineHeavyHeading{step::headline, QFont::ExtraBold, true};
inline constexpr KitType headlineLargeBoldHeading{step::headlineLarge, QFont::Bold, true};
inline constexpr KitType headlineLargeHeavyHeading{step::headlineLarge, QFont::ExtraBold, true};
inline constexpr KitType displayLargeBoldHeading{step::displayLarge, QFont::Bold, true};

}  // namespace orvane::type
