// Data items of a formatted read or write: scalars, texts, and arrays or strided spans of them.
//
// An item is a type tag, a base address, an element count and a byte stride, so a row of a
// column-major matrix is one item. Call sites never build items by hand: `io.h` turns each
// argument of write()/read() into an item with out_item()/in_item(), and the helpers below
// name the array forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/text.h"

namespace textio {

enum class ItemType : std::uint8_t {
  Int32,    // std::int32_t
  Real4,    // float
  Real8,    // double
  Chars,    // raw characters: base points at text_len chars per element
  TextObj,  // base points at textio::Text objects (length taken from each object)
  Absent,   // output only: no value; its field is written blank (base is null)
};

// One item of a formatted transfer. Element e lives at (char*)base + e * stride.
struct Item {
  ItemType type;
  void* base;
  std::size_t count;       // number of elements
  std::ptrdiff_t stride;   // bytes between elements
  std::size_t text_len;    // Chars only: characters per element
};

// A strided view: `count` elements starting at `data`, `stride` elements apart.
// A row of a column-major matrix with leading dimension ld is Strided{&a(i,0), n, ld}.
template <class T>
struct Strided {
  T* data;
  std::size_t count;
  std::ptrdiff_t stride;  // in elements
};

// A text viewed as `count` elements of `len` characters (e.g. 11 one-character flags read
// with "11a1"): chars(mask, 1).
struct CharsView {
  char* data;
  std::size_t count;
  std::size_t len;
};
inline CharsView chars(Text& t, std::size_t len = 1) { return {t.data(), t.size() / len, len}; }
inline CharsView chars(std::string& s, std::size_t len = 1) {
  return {s.data(), s.size() / len, len};
}

namespace detail {
template <class T>
constexpr ItemType numeric_type();
template <>
constexpr ItemType numeric_type<std::int32_t>() { return ItemType::Int32; }
template <>
constexpr ItemType numeric_type<float>() { return ItemType::Real4; }
template <>
constexpr ItemType numeric_type<double>() { return ItemType::Real8; }
template <class T>
concept Numeric =
    std::same_as<T, std::int32_t> || std::same_as<T, float> || std::same_as<T, double>;
}  // namespace detail

// ---- Items for output (values are only read). ----
template <detail::Numeric T>
Item out_item(const T& v) {
  return {detail::numeric_type<T>(), const_cast<T*>(&v), 1, sizeof(T), 0};
}
template <detail::Numeric T>
Item out_item(std::span<const T> v) {
  return {detail::numeric_type<T>(), const_cast<T*>(v.data()), v.size(), sizeof(T), 0};
}
template <detail::Numeric T>
Item out_item(std::span<T> v) {
  return out_item(std::span<const T>(v));
}
template <detail::Numeric T>
Item out_item(const std::vector<T>& v) {
  return out_item(std::span<const T>(v));
}
template <detail::Numeric T>
Item out_item(Strided<T> v) {
  return {detail::numeric_type<std::remove_const_t<T>>(),
          const_cast<std::remove_const_t<T>*>(v.data), v.count,
          v.stride * static_cast<std::ptrdiff_t>(sizeof(T)), 0};
}
// A value that may be absent (a statistic without a value): an absent one is written as a
// field of blanks as wide as its edit descriptor, whatever the descriptor.
template <detail::Numeric T>
Item out_item(const std::optional<T>& v) {
  return v ? out_item(*v) : Item{ItemType::Absent, nullptr, 1, 0, 0};
}
inline Item out_item(const Text& t) { return {ItemType::TextObj, const_cast<Text*>(&t), 1, 0, 0}; }
inline Item out_item(std::span<const Text> t) {
  return {ItemType::TextObj, const_cast<Text*>(t.data()), t.size(), sizeof(Text), 0};
}
inline Item out_item(const std::vector<Text>& t) { return out_item(std::span<const Text>(t)); }
inline Item out_item(std::string_view s) {
  return {ItemType::Chars, const_cast<char*>(s.data()), 1, 0, s.size()};
}
inline Item out_item(const std::string& s) { return out_item(std::string_view(s)); }
inline Item out_item(const char* s) { return out_item(std::string_view(s)); }
inline Item out_item(CharsView c) {
  return {ItemType::Chars, c.data, c.count, static_cast<std::ptrdiff_t>(c.len), c.len};
}

// ---- Items for input (values are stored). ----
template <detail::Numeric T>
Item in_item(T& v) {
  return {detail::numeric_type<T>(), &v, 1, sizeof(T), 0};
}
template <detail::Numeric T>
Item in_item(std::span<T> v) {
  return {detail::numeric_type<T>(), v.data(), v.size(), sizeof(T), 0};
}
template <detail::Numeric T>
Item in_item(std::vector<T>& v) {
  return in_item(std::span<T>(v));
}
template <detail::Numeric T>
Item in_item(Strided<T> v) {
  return {detail::numeric_type<T>(), v.data, v.count,
          v.stride * static_cast<std::ptrdiff_t>(sizeof(T)), 0};
}
inline Item in_item(Text& t) { return {ItemType::TextObj, &t, 1, 0, 0}; }
inline Item in_item(std::span<Text> t) {
  return {ItemType::TextObj, t.data(), t.size(), sizeof(Text), 0};
}
inline Item in_item(std::vector<Text>& t) { return in_item(std::span<Text>(t)); }
inline Item in_item(CharsView c) {
  return {ItemType::Chars, c.data, c.count, static_cast<std::ptrdiff_t>(c.len), c.len};
}

}  // namespace textio
