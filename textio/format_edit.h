// Field editors: one value to field text, one field text to a value (internal to textio).
//
// Output editors fill exactly the width they are given (w > 0), or, for a width of 0
// (I0, F0.d), the fewest characters, returned through `len`. They never see records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

// Modes that descriptors such as kP, SP and BZ set for the rest of a transfer.
struct EditModes {
  int scale = 0;         // kP
  bool plus = false;     // SP
  bool blank_zero = false;  // BZ
};

// Significant digits shown of a 4-byte real (further digits print as 0), and of an 8-byte real.
inline constexpr int kReal4Digits = 8;
inline constexpr int kReal8Digits = 17;

// Largest |k| of kP, and most digits of I0.m and F0.d: limits of the format parser that bound
// the fields of a zero width.
inline constexpr int kMaxScale = 1000;
inline constexpr int kMaxZeroWidthDigits = 500;

// Most integer digits of a finite double (1.8e308 has 309).
inline constexpr int kMaxDoubleDigits = 309;

// Largest field of a zero width (I0.m, F0.d), built in a scratch buffer of this size: a sign, a
// leading zero, the integer digits of the largest double times 10^kMaxScale, the point and
// kMaxZeroWidthDigits digits. An editor never makes a longer one: such a value (only a scale
// factor beyond the parser's limit could ask for it) fills kMaxMinimalField asterisks.
inline constexpr int kMaxMinimalField =
    1 + 1 + kMaxDoubleDigits + kMaxScale + 1 + kMaxZeroWidthDigits;

// ---- Output. `out` has room for w characters (kMaxMinimalField when w == 0). ----

// Iw.m (m < 0: no minimum digits). Returns the field length.
int edit_int(char* out, int w, int m, std::int64_t v, const EditModes& modes);
// Fw.d of a real with `max_sig` significant digits.
int edit_fixed(char* out, int w, int d, double v, int max_sig, const EditModes& modes);
// Ew.dEe / Dw.d (letter 'E' or 'D'; e < 0: default exponent). Returns -1 when the scale
// factor k does not suit d (it must hold -d < k < d + 2), an error of the transfer.
int edit_exp(char* out, int w, int d, int e, char letter, double v, int max_sig,
             const EditModes& modes);
// Gw.dEe of a real (-1 as for E).
int edit_general(char* out, int w, int d, int e, double v, int max_sig, const EditModes& modes);
// Lw.
void edit_logical(char* out, int w, bool v);

// ---- Input. `field` holds the characters of the field inside the record (fewer than the
// width when the record ends first). Each returns false with `error` naming the fault. ----

bool read_int(std::string_view field, const EditModes& modes, std::int32_t& v,
              std::string& error);
// Fw.d, Ew.d, Dw.d, Gw.d input: an implied point before the last d digits when the field has
// none; kP divides by 10^k when the field has no exponent.
bool read_real4(std::string_view field, int d, const EditModes& modes, float& v,
                std::string& error);
bool read_real8(std::string_view field, int d, const EditModes& modes, double& v,
                std::string& error);
bool read_logical(std::string_view field, bool& v, std::string& error);

}  // namespace textio
