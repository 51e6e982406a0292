// timing
