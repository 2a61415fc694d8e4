// An image with code in two segments that the post-link tool must refuse (second_segment.cpp
// holds the faults); it is linked but never run.
int Chosen(int x, int y);
extern "C" void RefusedReferences();

extern "C" int RefusedTarget() { return 1; }

int main(int argc, char**) {
  RefusedReferences();
  return Chosen(argc, argc + 5);
}
