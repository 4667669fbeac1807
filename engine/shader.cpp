#include "engine/shader.h"

#include "app/report.h"
#include "platform/platform.h"

void vornInitShaders() {
    VORN_FETCH(glCreateShaderObjectARB);
    VORN_FETCH(glShaderSourceARB);
    VORN_FETCH(glCompileShaderARB);
    VORN_FETCH(glCreateProgramObjectARB);
    VORN_FETCH(glAttachObjectARB);
    VORN_FETCH(glLinkProgramARB);
    VORN_FETCH(glUseProgramObjectARB);
    VORN_FETCH(glGetObjectParameterivARB);
    VORN_FETCH(glGetInfoLogARB);
    VORN_FETCH(glGetUniformLocationARB);
    VORN_FETCH(glUniform1fARB);
    VORN_FETCH(glUniform3fARB);
    VORN_FETCH(glUniform1iARB);
    if (!glLinkProgramARB) vornFatal("Your hardware doesn't support GLSL, gtfo");
}
