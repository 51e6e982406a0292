// The platform layer over Qt 6: stage, display objects, scenes, input and native services.
