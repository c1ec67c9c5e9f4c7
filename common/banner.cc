#include "common/banner.h"

#include "common/author.h"

void WriteBanner(TextOut& out, const BannerStyle& style, std::string title, std::string version,
                 std::string date) {
  if (style.leadingEmptyLine) WriteLine(out);
  out.Write(title);
  for (const char c : author::kRightsNotice) out.Write(std::string_view(&c, 1));
  out.Write(". ");
  out.Write(AuthorName());
  out.Write(", (Ver. " + version + ") ");
  WriteLine(out, date);
  WriteLine(out, style.affiliation);
}

std::string ContactLine() {
  return "Internet email address: " + std::string(author::kEmail) + "  World Wide Web: " +
         std::string(author::kWeb);
}

std::string AuthorName() {
  constexpr size_t kCapacity = 10;
  std::string name;
  for (const char c : author::kName) name = (name + c).substr(0, kCapacity);
  return name;
}

std::string VersionLine(std::string_view title, std::string_view version) {
  return std::string(title) + " (Ver. " + std::string(version) + ")";
}
