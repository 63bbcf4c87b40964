// font_maker: writes smalfont.bmp, Quendalore's bitmap font, from the glyph table below.
// The image is 128 x 64 pixels, 16 cells across and 8 down (codes 0 to 127), each cell 8 x 8
// with a glyph of at most 5 x 7 pixels at its top left plus one column and one row of space,
// so digits 10 pixels apart never touch. White glyphs on pure black; black is the background
// that font loading makes transparent. Lower-case letters share the capitals' shapes.
// Usage: font_maker OUTPUT.bmp
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One glyph of the table: its character code and seven rows from top to bottom. drawGlyph reads
// the first five characters of each row, so every row string must hold at least five.
struct Glyph {
  char code;
  const char* rows[7];  // '#' is ink
};

// Drawn for this project on a 5 x 7 grid.
const Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

// The image is 16 x 8 cells of kCell pixels, so these three values must stay in step: 16 * 8 = 128
// and 8 * 8 = 64.
constexpr int kWidth = 128;
constexpr int kHeight = 64;
constexpr int kCell = 8;

// Appends the low `bytes` bytes of value, lowest first, as BMP header fields require; for example,
// 54 in 4 bytes gives 36 00 00 00.
void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// Returns 2 on a wrong argument count and 1 when the file cannot be opened or fully written; on
// success the output holds 54 header bytes followed by the pixels.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font_maker OUTPUT.bmp\n");
    return 2;
  }
  // Top-down ink map, one byte a pixel.
  std::vector<uint8_t> ink(kWidth * kHeight, 0);
  // Places a glyph by its code: the column is code % 16 and the row is code / 16. For 'A' (65)
  // that is left 8, top 32. Only '#' sets ink; every other pixel stays 0.
  auto drawGlyph = [&](int code, const Glyph& glyph) {
    int left = (code % 16) * kCell;
    int top = (code / 16) * kCell;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (glyph.rows[y][x] == '#') ink[(top + y) * kWidth + left + x] = 1;
      }
    }
  };
  // Glyphs appear in table order, so a code listed twice ends up with the union of both glyphs'
  // ink, because drawing never clears a pixel.
  for (const Glyph& glyph : kGlyphs) {
    drawGlyph(glyph.code, glyph);
    // Maps 'A'..'Z' onto 'a'..'z' by offset. 'a' (97) lands in the same column as 'A' but two cell
    // rows lower (top 48).
    if (glyph.code >= 'A' && glyph.code <= 'Z') drawGlyph(glyph.code - 'A' + 'a', glyph);
  }

  // A 24-bit BMP, rows bottom-up; 128 * 3 bytes a row needs no padding.
  const uint32_t pixelBytes = kWidth * kHeight * 3;
  // The 14-byte file header comes first, then a 40-byte info header. Together they are the 54
  // bytes that both the size and the pixel offset count.
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The file size is 54 + 128 * 64 * 3 = 54 + 24576 = 24630 bytes.
  putLittleEndian(out, 54 + pixelBytes, 4);
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, 54, 4);
  // These are the info header size, the width, and a positive height. A positive height is what
  // makes the rows bottom-up.
  putLittleEndian(out, 40, 4);
  putLittleEndian(out, kWidth, 4);
  putLittleEndian(out, kHeight, 4);
  // These are one colour plane and 24 bits per pixel.
  putLittleEndian(out, 1, 2);
  putLittleEndian(out, 24, 2);
  // Compression is 0, which means uncompressed. Then comes the size of the pixel data.
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, pixelBytes, 4);
  // Both resolutions are 2835 pixels per metre, about 72 dots per inch.
  putLittleEndian(out, 2835, 4);
  putLittleEndian(out, 2835, 4);
  // These are zero palette colours and zero important colours, as a 24-bit image needs no palette.
  putLittleEndian(out, 0, 4);
  putLittleEndian(out, 0, 4);
  // The last top-down ink row is written first to match the bottom-up order. Each pixel's blue,
  // green and red bytes are equal, giving white or black.
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t value = ink[y * kWidth + x] ? 255 : 0;
      out.insert(out.end(), {value, value, value});
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  // fclose runs even after a short write, so the file is always closed. Either failure gives the
  // same message.
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "font_maker: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
