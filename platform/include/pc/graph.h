// Graphics library (filled in with the adapter).
#pragma once
