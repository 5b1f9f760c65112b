#pragma once
// Records the OpenGL calls the drawing code makes. The test executable
// defines these entry points itself, so the statically linked drawing code
// calls them; each is counted (and its vertices kept) and then passed on to
// the real driver.

#include <cstdint>
#include <string>
#include <vector>

struct GLCallRecorder {
    struct Draw {
        unsigned mode;
        int count;
        std::vector<float> vertices;  // 2 or 3 floats a vertex, as given
        std::vector<float> texCoords;
        int vertexSize;
    };
    std::vector<std::string> calls;  // every recorded call by name, in order
    std::vector<Draw> draws;
    std::vector<int> uploadFormats;  // internal format of each glTexImage2D
    int generated = 0, deleted = 0;

    void clear() { *this = GLCallRecorder{}; }
    int count(const std::string& name) const;
};

GLCallRecorder& glRecorder();
