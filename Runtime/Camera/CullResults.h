#pragma once

// What culling hands to rendering for one camera. Least form until scene culling lands (stand-in
// until issue 46): a camera's culling marks it valid; the rendering path it was culled for.

struct CullResults
{
    bool isValid = false;
    int renderingPath = 1;
};
