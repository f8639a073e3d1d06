// Window tests run on the offscreen platform with one QApplication for all.
#include "WindowTestMain.h"

int main(int argc, char** argv) { return mivola::test::runWindowTests(argc, argv); }
