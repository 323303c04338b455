// The one source of the targets that build the shared precompiled headers; it holds nothing.
namespace {
[[maybe_unused]] constexpr int kNothing = 0;
}
