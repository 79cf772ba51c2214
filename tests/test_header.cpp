// Only here to give the precompiled GoogleTest header a target of its own.
