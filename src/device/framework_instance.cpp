// framework_instance.cpp: the process's one framework pointer, set by device
// selection and cleared when the saver window's resources are released.
#include "device/render_framework.h"

RenderFramework* theFramework = nullptr;
