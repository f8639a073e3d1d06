// Keeps the resource library non-empty before any artwork is compiled in.
namespace mivola::resources {
int anchor = 0;
}
