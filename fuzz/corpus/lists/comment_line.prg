1 100 200
; channels
2 300 400
